#pragma once

#include <QString>

namespace kx {

// A folder that the user typed, as the tools get it: a leading "~" is the home folder, a
// relative path is taken from the home folder, and "." / ".." steps are resolved, so the
// result is absolute and can never be read as a tool's option. Blank text stays empty.
QString resolveUserFolder(const QString& typed, const QString& homeDir);

}  // namespace kx
