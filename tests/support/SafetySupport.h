#pragma once

#include <QDir>
#include <QFile>
#include <QString>
#include <QStringList>
#include <functional>

#include <fcntl.h>
#include <grp.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <cerrno>
#include <cstring>

#include "platform/SafeFile.h"

namespace kxt {

// A small tmpfs mounted on a folder for the life of the object, to fill up on purpose.
// Mounting needs root (CI runs as root); ok() is false with the reason otherwise.
class TmpfsMount {
 public:
  TmpfsMount(const QString& dir, int kibibytes) : dir_(dir) {
    QDir().mkpath(dir);
    const QByteArray options = "size=" + QByteArray::number(kibibytes) + "k,mode=0777";
    ok_ = ::mount("tmpfs", QFile::encodeName(dir).constData(), "tmpfs", MS_NOSUID | MS_NODEV, options.constData()) == 0;
    if (!ok_) reason_ = QString::fromLocal8Bit(std::strerror(errno));
  }
  ~TmpfsMount() {
    if (ok_) ::umount2(QFile::encodeName(dir_).constData(), MNT_DETACH);
  }
  TmpfsMount(const TmpfsMount&) = delete;
  TmpfsMount& operator=(const TmpfsMount&) = delete;
  bool ok() const { return ok_; }
  QString reason() const { return reason_; }

 private:
  QString dir_;
  bool ok_ = false;
  QString reason_;
};

// Writes a filler file in folder until the file system is full; then gives back `leave`
// bytes by cutting the filler. True when the file system did fill up.
inline bool fillUp(const QString& folder, qint64 leave = 0) {
  const QByteArray path = QFile::encodeName(folder + QStringLiteral("/filler"));
  const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  const QByteArray block(4096, 'f');
  qint64 size = 0;
  bool full = false;
  for (;;) {
    const ssize_t n = ::write(fd, block.constData(), size_t(block.size()));
    if (n > 0) {
      size += n;
      continue;
    }
    full = n < 0 && errno == ENOSPC;
    break;
  }
  if (full && leave > 0) full = ::ftruncate(fd, off_t(qMax<qint64>(0, size - leave))) == 0;
  ::close(fd);
  return full;
}

// Runs fn in a child process as the unprivileged user nobody (root may write anywhere);
// the child's exit code, or -1 when it did not end normally.
inline int runAsNobody(const std::function<int()>& fn) {
  const pid_t pid = ::fork();
  if (pid == 0) {
    if (::geteuid() == 0 && (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0))
      ::_exit(100);
    ::_exit(fn());
  }
  int status = 0;
  if (pid < 0 || ::waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

inline void setMode(const QString& path, mode_t mode) { ::chmod(QFile::encodeName(path).constData(), mode); }

// The temporary files of writeFileSafely beside a target.
inline QStringList safeWriteTemps(const QString& dir, const QString& targetName) {
  QStringList out;
  for (const QString& n : QDir(dir).entryList(QDir::Files | QDir::Hidden | QDir::System))
    if (kx::isSafeWriteTempName(n, targetName)) out << n;
  return out;
}

}  // namespace kxt
