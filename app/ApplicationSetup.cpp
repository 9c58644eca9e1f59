#include "app/ApplicationSetup.h"

#include <QCoreApplication>
#include <QQuickWindow>
#include <QSGRendererInterface>

#include "util/platform/Platform.h"

namespace kx {

void prepareApplication() {
  // The browser engine refuses to run as root with its sandbox on.
  if (runningAsRoot()) qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
  QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
  // The help page is our own static HTML: drawn in software it needs no GL context, so the
  // main window stays a plain raster window before and after the help tab is opened.
  QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
}

}  // namespace kx
