// Qt alone knows no disk service: the drives come from the mounted volumes, and nothing is ejected.
#include "platform/QuietDiskService.h"

namespace kx {

std::unique_ptr<DiskService> makeSystemDiskService() { return std::make_unique<QuietDiskService>(); }

}  // namespace kx
