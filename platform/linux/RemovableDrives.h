#pragma once

#include <QString>

#include "platform/Platform.h"

namespace kx {

// True when the block device "major:minor" is on a removable disk (its whole disk's
// "removable" is 1, or the disk hangs on a USB bus) and is no optical drive.
bool isRemovableBlockDevice(const QString& sysfsRoot, const QString& device);

}  // namespace kx
