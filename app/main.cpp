#include <QApplication>

#include "app/ApplicationSetup.h"
#include "app/TForm4.h"
#include "platform/Platform.h"
#include "platform/TerminationSignals.h"
#include "widgets/Dialogs.h"

int main(int argc, char** argv) {
  kx::prepareApplication();
  QApplication app(argc, argv);
  kx::applicationCreated();
  kx::Platform platform;
  kx::Dialogs dialogs;
  // Taken before the window starts: a signal that comes during the start is answered once the
  // event loop runs.
  kx::TerminationSignals endSignals;
  // argv after the application object took its own options; the bytes as the system gave them.
  QList<QByteArray> arguments;
  for (int i = 1; i < argc; ++i) arguments << QByteArray(argv[i]);
  TForm4 form(platform, dialogs, arguments);
  if (!form.started()) return 0;
  form.endOnSignals(endSignals);
  form.show();
  return app.exec();
}
