#include "platform/FileMove.h"

#include <QDir>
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

// Qt has no rename that refuses an existing target: the target is looked at first, so one made
// in the meantime is not seen. A folder is renamed as a whole.
bool renameNoReplace(const QString& from, const QString& to, QString* error, int* errorNumber) {
  const QFileInfo target(to);
  if (target.exists() || target.isSymLink()) {
    if (error) *error = to + QStringLiteral("\n") + qt_error_string(EEXIST);
    if (errorNumber) *errorNumber = EEXIST;
    return false;
  }
  const bool renamed = QFileInfo(from).isDir() ? QDir().rename(from, to) : QFile::rename(from, to);
  if (renamed) return true;
  if (error) *error = to + QStringLiteral("\n") + qt_error_string(EACCES);
  if (errorNumber) *errorNumber = EACCES;
  return false;
}

// QFile::copy never replaces a file; the copy is not synced to the disk as the Linux flavour's.
bool copyFileNoReplace(const QString& from, const QString& to, QString* error) {
  QFile source(from);
  if (source.copy(to)) return true;
  if (error) *error = to + QStringLiteral("\n") + source.errorString();
  return false;
}

}  // namespace kx
