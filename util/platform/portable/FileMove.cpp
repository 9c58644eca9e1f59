#include "util/platform/FileMove.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>

namespace kx {

// QFile::rename never replaces a file and copies across file systems by itself; unlike the
// Linux flavour it neither refuses a target made in the meantime nor syncs the copy to the
// disk before the source goes.
bool moveFileNoReplace(const QString& from, const QString& to, QString* error) {
  const QFileInfo target(to);
  if (target.exists() || target.isSymLink()) {
    *error = to + QStringLiteral("\n") + qt_error_string(EEXIST);
    return false;
  }
  QFile source(from);
  if (source.rename(to)) return true;
  *error = to + QStringLiteral("\n") + source.errorString();
  return false;
}

}  // namespace kx
