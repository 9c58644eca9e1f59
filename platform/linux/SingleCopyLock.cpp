/*
 * Lets only one copy run per user: acquire takes a non-blocking exclusive flock on a lock file in
 * XDG_RUNTIME_DIR, else /tmp, and Held keeps its descriptor open, and so the lock, until the
 * SingleCopyLock is destroyed.
 */
#include "platform/SingleCopyLock.h"

#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#include <cerrno>

namespace kx {

// An flock on the lock file, opened with O_CLOEXEC.
struct SingleCopyLock::Held {
  explicit Held(int handle) : fd(handle) {}
  ~Held() { ::close(fd); }
  Held(const Held&) = delete;
  Held& operator=(const Held&) = delete;
  int fd;
};

SingleCopyLock::SingleCopyLock() = default;

SingleCopyLock::~SingleCopyLock() = default;

QString SingleCopyLock::lockPath(const QString& ownName) {
  const QString runtime = QString::fromLocal8Bit(qgetenv("XDG_RUNTIME_DIR"));
  if (!runtime.isEmpty() && QFileInfo(runtime).isDir())
    return runtime + QLatin1Char('/') + ownName + QStringLiteral(".lock");
  // The user id keeps users who share /tmp apart.
  return QStringLiteral("/tmp/") + ownName + QLatin1Char('-') + QString::number(::getuid()) + QStringLiteral(".lock");
}

bool SingleCopyLock::acquire(const QString& ownName) {
  const QByteArray path = QFile::encodeName(lockPath(ownName));
  const int fd = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) return true;  // no guard, the run goes on
  if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
    held_ = std::make_unique<Held>(fd);
    return true;
  }
  // Only EWOULDBLOCK means another copy holds the lock; any other flock error lets this run go on
  // unguarded.
  const bool held = errno == EWOULDBLOCK;
  ::close(fd);
  return !held;
}

}  // namespace kx
