#include "platform/FolderLock.h"

#include <QDir>
#include <QFile>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <cstring>

namespace kx {

// An flock on the folder itself, opened with O_CLOEXEC.
struct FolderLock::Held {
  explicit Held(int handle) : fd(handle) {}
  ~Held() { ::close(fd); }
  Held(const Held&) = delete;
  Held& operator=(const Held&) = delete;
  int fd;
};

FolderLock::FolderLock() = default;

FolderLock::~FolderLock() { unlock(); }

// The lock is on the folder itself.
QString FolderLock::fileInside() { return {}; }

void FolderLock::unlock() { held_.reset(); }

FolderLock::Result FolderLock::lock(const QString& folder, QString* error) {
  unlock();
  const QByteArray path = QFile::encodeName(folder);
  auto fail = [&](int err) {
    if (error) *error = folder + QStringLiteral("\n") + QString::fromLocal8Bit(std::strerror(err));
    return Result::Failed;
  };
  // The holder may remove the folder just after we opened it; a lock on a removed folder
  // protects nothing, so the lock counts only while the path still names the locked folder.
  for (int attempt = 0; attempt < 5; ++attempt) {
    if (::mkdir(path.constData(), 0777) != 0 && errno != EEXIST) {
      if (!QDir().mkpath(folder)) return fail(errno ? errno : EACCES);
    }
    const int fd = ::open(path.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return fail(errno);
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
      const int err = errno;
      ::close(fd);
      if (err == EWOULDBLOCK) return Result::HeldByOther;
      return fail(err);
    }
    struct stat held {};
    struct stat now {};
    if (::fstat(fd, &held) == 0 && ::lstat(path.constData(), &now) == 0 && held.st_dev == now.st_dev &&
        held.st_ino == now.st_ino) {
      held_ = std::make_unique<Held>(fd);
      return Result::Locked;
    }
    ::close(fd);
  }
  return fail(EAGAIN);
}

}  // namespace kx
