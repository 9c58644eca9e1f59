/*
 * Holds a non-blocking exclusive flock on a per-user lock file so that one copy runs at a time.
 * The descriptor stays open, and the lock held, until the destructor closes it.
 */
#include "util/platform/SingleCopyLock.h"

#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#include <cerrno>

namespace kx {

SingleCopyLock::~SingleCopyLock() {
  if (fd_ >= 0) ::close(fd_);
}

QString SingleCopyLock::lockPath(const QString& ownName) {
  const QString runtime = QString::fromLocal8Bit(qgetenv("XDG_RUNTIME_DIR"));
  if (!runtime.isEmpty() && QFileInfo(runtime).isDir())
    return runtime + QLatin1Char('/') + ownName + QStringLiteral(".lock");
  // The fallback puts the user id into the name because /tmp is shared by all users, for example
  // "name-1000.lock".
  return QStringLiteral("/tmp/") + ownName + QLatin1Char('-') + QString::number(::getuid()) + QStringLiteral(".lock");
}

bool SingleCopyLock::acquire(const QString& ownName) {
  const QByteArray path = QFile::encodeName(lockPath(ownName));
  // O_NOFOLLOW refuses a symbolic link at the lock path.
  fd_ = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd_ < 0) return true;  // no guard, the run goes on
  if (::flock(fd_, LOCK_EX | LOCK_NB) == 0) return true;
  // EWOULDBLOCK means another process holds the lock; any other flock error is treated like having
  // no guard, and the run goes on.
  const bool held = errno == EWOULDBLOCK;
  ::close(fd_);
  fd_ = -1;
  return !held;
}

}  // namespace kx
