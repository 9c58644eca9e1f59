#pragma once

#include <QByteArray>
#include <QList>
#include <QStringList>

class QIODevice;
struct KorvexState;
namespace kx {
class Platform;
class TerminationSignals;
}  // namespace kx

namespace kx::cli {

// What korvex-cli runs with, made by main().
struct Context {
  KorvexState& st;
  const Platform& platform;
  TerminationSignals& endSignals;
  QIODevice& out;
  QIODevice& err;
  bool outputIsTerminal = false;
  int columns = 0;  // the terminal's width; 0 when unknown
};

// A message on stderr, after the program's name.
void say(Context& c, QString message);

// The whole of korvex-cli once the application object exists: the arguments as
// QCoreApplication gives them and as the system gave them. The exit status.
int runCli(const QStringList& arguments, const QList<QByteArray>& bytes, Context& c);

}  // namespace kx::cli
