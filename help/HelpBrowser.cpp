// The module libkorvex-help.so: the help tab's browser view (help/HelpModule.h).
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QWebEngineView>

#include "help/HelpModule.h"

extern "C" Q_DECL_EXPORT QWidget* korvexMakeHelpBrowser(QWidget* parent) {
  // The help page is our own static HTML: drawn in software it needs no GL context, so the
  // main window stays a plain raster window before and after the help tab is opened. This
  // holds as long as no Qt Quick window exists yet, and the first one is the view's.
  QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
  return new QWebEngineView(parent);
}
