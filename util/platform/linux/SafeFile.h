#pragma once

#include <QString>

#include "util/platform/SafeFile.h"

namespace kx {

// The temporary file names of writeFileSafely for a target: "." + name + ".kxsave-" and six
// letters or digits. True when fileName is one of them for targetName.
bool isSafeWriteTempName(const QString& fileName, const QString& targetName);

}  // namespace kx
