#pragma once

#include <QUrl>
#include <QWidget>

class QWebEngineView;

// Tab 3: the help page in an embedded browser. The browser is made only after the window
// is first shown, so the browser engine never holds up the start.
class HelpTab : public QWidget {
  Q_OBJECT
 public:
  explicit HelpTab(QWidget* parent);

  QWebEngineView* WebBrowser1 = nullptr;

  // Sends the browser to the address once (now, or as soon as it exists).
  void navigate(const QUrl& url);
  void createBrowser();
  // The address the browser is sent to (empty when none was given).
  QUrl address() const { return pending_; }

 protected:
  void resizeEvent(QResizeEvent* e) override;

 private:
  QUrl pending_;
};
