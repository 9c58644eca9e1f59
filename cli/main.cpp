// korvex-cli: the conversions of the window's media and PDF tabs from a terminal or a script,
// through the same sessions, with Qt Core alone (docs/cli.md).
#include <QCoreApplication>
#include <QFile>

#include "cli/Commands.h"
#include "config/KorvexState.h"
#include "platform/Platform.h"
#include "platform/Terminal.h"
#include "platform/TerminationSignals.h"

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  // Taken before anything runs: Ctrl+C and SIGTERM stop a run as the window's Stop button does.
  kx::TerminationSignals endSignals(kx::TerminationSignals::Taken::WithInterrupt);
  kx::keepRunningWhenOutputCloses();
  // Unbuffered, straight onto the descriptors: every line reaches a reading program as it is made.
  QFile out, err;
  out.open(1, QIODevice::WriteOnly | QIODevice::Unbuffered);
  err.open(2, QIODevice::WriteOnly | QIODevice::Unbuffered);
  kx::Platform platform;
  KorvexState st;
  QList<QByteArray> bytes;
  for (int i = 0; i < argc; ++i) bytes << QByteArray(argv[i]);
  kx::cli::Context c{st, platform, endSignals, out, err, kx::standardOutputIsTerminal(), kx::terminalColumns()};
  return kx::cli::runCli(app.arguments(), bytes, c);
}
