// Qt alone knows no desktop service: the window alone shows a run.
#include "platform/QuietDesktopSignals.h"

namespace kx {

std::unique_ptr<DesktopSignals> makeSystemDesktopSignals() { return std::make_unique<QuietDesktopSignals>(); }

}  // namespace kx
