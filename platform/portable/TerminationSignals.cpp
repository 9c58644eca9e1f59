// Qt has no word of the system's signals: none is taken, and SIGTERM, SIGHUP or SIGINT end the program
// at once, as a kill does. What a run leaves then stays recorded, and the next start removes it.
#include "platform/TerminationSignals.h"

namespace kx {

struct TerminationSignals::State {};

TerminationSignals::TerminationSignals(Taken, QObject* parent) : QObject(parent) {}

TerminationSignals::~TerminationSignals() = default;

bool TerminationSignals::taken() const { return false; }

bool TerminationSignals::came() const { return false; }

void TerminationSignals::endAnywayAfter(std::chrono::milliseconds) {}

}  // namespace kx
