#pragma once

#include <QString>
#include <QUrl>
#include <QWidget>

class QLabel;
class TGlobalInfo;
struct KorvexState;

// Tab 3: the help page in an embedded browser. The browser comes from the help module
// (help/HelpModule.h), loaded when the tab is first shown: until then it costs nothing, and
// the rest of the window is never redrawn through it.
class HelpTab : public QWidget {
  Q_OBJECT
 public:
  // modulePath: the help module's file (Platform::helpModuleFile).
  HelpTab(KorvexState& state, const QString& modulePath, QWidget* parent);

  // Sends the browser to the address once (now, or as soon as it exists).
  void navigate(const QUrl& url);
  // The help address of the language file; a relative one names a page in ConvertConfig.
  void applyTexts(const TGlobalInfo& texts);
  void createBrowser();
  // The address the browser is sent to (empty when none was given).
  QUrl address() const { return pending_; }

 protected:
  void showEvent(QShowEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;

 private:
  // The controls, named as the layout names them (their object names too).
  // The browser view (a QWebEngineView); null until the tab is first shown, and for good when
  // the module cannot be loaded.
  QWidget* WebBrowser1 = nullptr;
  // Says why the help page cannot be shown; null unless the module failed to load.
  QLabel* helpMissing = nullptr;

  void placeBrowser();

  KorvexState& st_;
  QString modulePath_;
  QUrl pending_;
};
