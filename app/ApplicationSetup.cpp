#include "app/ApplicationSetup.h"

#include <QCoreApplication>

#include "platform/Platform.h"

namespace kx {

namespace {
// Set by prepareApplication for the application object alone.
bool glIntegrationSetHere = false;
QtMessageHandler previousHandler = nullptr;

// The one warning that follows: the context it speaks of is the shared one, unused until the
// help module's browser engine starts.
void withoutContextWarning(QtMsgType type, const QMessageLogContext& context, const QString& message) {
  if (message.contains(QLatin1String("Cannot create platform OpenGL context"))) return;
  previousHandler(type, context, message);
}
}  // namespace

void prepareApplication() {
  // The browser engine refuses to run as root with its sandbox on.
  if (runningAsRoot()) qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
  // The browser engine, loaded later with the help module, asks for this before the
  // application object exists; loaded with the program it would set it itself.
  QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
  // With shared contexts the application object makes an OpenGL context as it is created,
  // needed or not: under X11 that loads the OpenGL driver (without a graphics card, Mesa's
  // software rasteriser with LLVM), a third of the start time and of the memory. With no GL
  // integration that context is simply not made; a user's own choice stands.
  if (!qEnvironmentVariableIsSet("QT_XCB_GL_INTEGRATION")) {
    qputenv("QT_XCB_GL_INTEGRATION", "none");
    glIntegrationSetHere = true;
    previousHandler = qInstallMessageHandler(withoutContextWarning);
  }
}

void applicationCreated() {
  // The X11 connection has read the variable by now and keeps its choice.
  if (!glIntegrationSetHere) return;
  qunsetenv("QT_XCB_GL_INTEGRATION");
  qInstallMessageHandler(previousHandler);
  glIntegrationSetHere = false;
}

}  // namespace kx
