/*
 * Asks whether standard output is a terminal and how wide it is, and ignores SIGPIPE.
 */
#include "platform/Terminal.h"

#include <signal.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace kx {

bool standardOutputIsTerminal() { return ::isatty(STDOUT_FILENO) == 1; }

int terminalColumns() {
  struct winsize size {};
  if (::ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) != 0) return 0;
  return size.ws_col;
}

// Writes to a closed pipe then fail with EPIPE instead of ending the process.
void keepRunningWhenOutputCloses() { ::signal(SIGPIPE, SIG_IGN); }

}  // namespace kx
