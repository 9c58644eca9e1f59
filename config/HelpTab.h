#pragma once

#include <QUrl>
#include <QWidget>

class QWebEngineView;

// Tab 3: the help page in an embedded browser. The browser engine is made only when the tab
// is first shown: until then it costs nothing, and the rest of the window is never redrawn
// through it.
class HelpTab : public QWidget {
  Q_OBJECT
 public:
  explicit HelpTab(QWidget* parent);

  // Null until the tab is first shown.
  QWebEngineView* WebBrowser1 = nullptr;

  // Sends the browser to the address once (now, or as soon as it exists).
  void navigate(const QUrl& url);
  void createBrowser();
  // The address the browser is sent to (empty when none was given).
  QUrl address() const { return pending_; }

 protected:
  void showEvent(QShowEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;

 private:
  QUrl pending_;
};
