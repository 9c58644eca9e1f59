#include "platform/SingleCopyLock.h"

#include <QDir>
#include <QLockFile>
#include <QStandardPaths>

namespace kx {

// QLockFile notes the holder in the file and takes over a lock whose holder has ended.
struct SingleCopyLock::Held {
  explicit Held(const QString& path) : file(path) {}
  QLockFile file;
};

SingleCopyLock::SingleCopyLock() = default;

SingleCopyLock::~SingleCopyLock() = default;

QString SingleCopyLock::lockPath(const QString& ownName) {
  QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
  if (folder.isEmpty()) folder = QDir::tempPath();
  return folder + QLatin1Char('/') + ownName + QStringLiteral(".lock");
}

bool SingleCopyLock::acquire(const QString& ownName) {
  auto held = std::make_unique<Held>(lockPath(ownName));
  held->file.setStaleLockTime(0);
  if (held->file.tryLock(0)) {
    held_ = std::move(held);
    return true;
  }
  // No guard when the lock cannot be made: the run goes on.
  return held->file.error() != QLockFile::LockFailedError;
}

}  // namespace kx
