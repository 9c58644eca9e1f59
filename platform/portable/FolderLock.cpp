#include "platform/FolderLock.h"

#include <QDir>
#include <QFileInfo>
#include <QLockFile>

#include <cerrno>

namespace kx {

// A lock file inside the folder stands for the folder. QLockFile finds a lock whose holder
// has ended and takes it over, so a killed copy of Korvex leaves no lock behind either.
struct FolderLock::Held {
  explicit Held(const QString& path) : file(path) {}
  QLockFile file;
};

FolderLock::FolderLock() = default;

FolderLock::~FolderLock() { unlock(); }

QString FolderLock::fileInside() { return QStringLiteral(".korvex-folder.lock"); }

void FolderLock::unlock() { held_.reset(); }

FolderLock::Result FolderLock::lock(const QString& folder, QString* error) {
  unlock();
  auto fail = [&](const QString& reason) {
    if (error) *error = folder + QStringLiteral("\n") + reason;
    return Result::Failed;
  };
  if (QFileInfo(folder).isSymLink()) return fail(qt_error_string(ELOOP));
  if (!QDir().mkpath(folder)) return fail(qt_error_string(EACCES));
  auto held = std::make_unique<Held>(QDir(folder).filePath(fileInside()));
  held->file.setStaleLockTime(0);
  if (held->file.tryLock(0)) {
    held_ = std::move(held);
    return Result::Locked;
  }
  if (held->file.error() == QLockFile::LockFailedError) return Result::HeldByOther;
  return fail(qt_error_string(EACCES));
}

}  // namespace kx
