// Qt knows no terminal: korvex-cli writes plain lines, and a closed output ends it as the
// system decides.
#include "platform/Terminal.h"

namespace kx {

bool standardOutputIsTerminal() { return false; }

int terminalColumns() { return 0; }

void keepRunningWhenOutputCloses() {}

}  // namespace kx
