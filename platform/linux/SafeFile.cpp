#include "platform/SafeFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <algorithm>
#include <cerrno>

namespace kx {

namespace {

constexpr int kSuffixLength = 6;
const char kSuffixLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";

// "." + name + ".kxsave-", the name shortened so that the whole temporary name still fits
// the usual limit of 255 bytes for one name.
QString tempPrefix(const QString& targetName) {
  QString name = targetName;
  auto prefix = [&]() -> QString { return QLatin1Char('.') + name + QStringLiteral(".kxsave-"); };
  while (!name.isEmpty() && QFile::encodeName(prefix()).size() + kSuffixLength > 255) name.chop(1);
  return prefix();
}

WriteResult failure(const QString& path, int err) {
  WriteResult r;
  r.path = path;
  r.reason = qt_error_string(err);
  return r;
}

bool pwriteAll(int fd, const char* data, qint64 size, off_t offset) {
  while (size > 0) {
    const ssize_t n = ::pwrite(fd, data, size_t(size), offset);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      if (n == 0) errno = EIO;
      return false;
    }
    data += n;
    size -= n;
    offset += n;
  }
  return true;
}

bool cutTo(int fd, qint64 size) { return ::ftruncate(fd, off_t(size)) == 0; }

bool preadAll(int fd, QByteArray& out, qint64 size) {
  out.resize(size);
  qint64 done = 0;
  while (done < size) {
    const ssize_t n = ::pread(fd, out.data() + done, size_t(size - done), off_t(done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      if (n == 0) errno = EIO;
      return false;
    }
    done += n;
  }
  return true;
}

// Removes the temporary files that interrupted saves of this target left behind. Only
// regular files of our own pattern go; another program's files never match it. (A second
// copy saving the same file at the very same moment could lose its temporary file here;
// its rename then fails and reports it, and the target stays whole.)
void removeStaleTemps(const QString& dir, const QString& targetName) {
  const QDir d(dir);
  const QStringList names = d.entryList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoSymLinks);
  for (const QString& n : names) {
    if (isSafeWriteTempName(n, targetName)) QFile::remove(d.filePath(n));
  }
}

void syncFolder(const QByteArray& dir) {
  // Some file systems refuse to sync a folder; the data itself is already on the disk.
  const int fd = ::open(dir.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

// The folder cannot take a temporary file, but the file itself is writable (a shared
// install, a stick with a read-only folder): the file is rewritten in place. This cannot be
// atomic against a kill, but a full disk never leaves it half-written: when the new content
// is longer, its tail is written beyond the old end first, where a failure is undone by
// cutting the file back to its old length with the old bytes untouched; overwriting the
// blocks the file already holds then needs no new space. A later write error puts the old
// bytes back.
WriteResult writeInPlace(const QString& path, const QByteArray& nativePath, const QByteArray& bytes) {
  const int fd = ::open(nativePath.constData(), O_RDWR | O_CLOEXEC);
  if (fd < 0) return failure(path, errno);
  struct stat st {};
  QByteArray old;
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || !preadAll(fd, old, qint64(st.st_size))) {
    const int err = S_ISREG(st.st_mode) ? errno : EINVAL;
    ::close(fd);
    return failure(path, err);
  }
  const qint64 oldSize = old.size();
  const qint64 newSize = bytes.size();
  if (newSize > oldSize) {
    if (!pwriteAll(fd, bytes.constData() + oldSize, newSize - oldSize, off_t(oldSize)) || ::fsync(fd) != 0) {
      const int err = errno;
      cutTo(fd, oldSize);
      ::fsync(fd);
      ::close(fd);
      return failure(path, err);
    }
  }
  if (!pwriteAll(fd, bytes.constData(), std::min(oldSize, newSize), 0) || (newSize < oldSize && !cutTo(fd, newSize)) ||
      ::fsync(fd) != 0) {
    const int err = errno;
    if (pwriteAll(fd, old.constData(), oldSize, 0)) cutTo(fd, oldSize);
    ::fsync(fd);
    ::close(fd);
    return failure(path, err);
  }
  if (::close(fd) != 0) return failure(path, errno);
  WriteResult r;
  r.ok = true;
  r.path = path;
  r.inPlace = true;
  return r;
}

}  // namespace

bool isSafeWriteTempName(const QString& fileName, const QString& targetName) {
  const QString prefix = tempPrefix(targetName);
  if (fileName.size() != prefix.size() + kSuffixLength || !fileName.startsWith(prefix)) return false;
  for (qsizetype i = prefix.size(); i < fileName.size(); ++i) {
    const QChar c = fileName.at(i);
    if (!(c.isDigit() || (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) ||
          (c >= QLatin1Char('a') && c <= QLatin1Char('z'))))
      return false;
  }
  return true;
}

WriteResult writeFileSafely(const QString& path, const QByteArray& bytes) {
  // A symbolic link stays a link: the file it points to is the one replaced.
  QString real = QFileInfo(path).absoluteFilePath();
  const QFileInfo info(real);
  if (info.isSymLink() && info.exists()) real = info.canonicalFilePath();
  const QString dir = QFileInfo(real).absolutePath();
  const QString name = QFileInfo(real).fileName();
  const QByteArray nativeTarget = QFile::encodeName(real);
  const QByteArray nativeDir = QFile::encodeName(dir);

  struct stat old {};
  const bool exists = ::stat(nativeTarget.constData(), &old) == 0;
  if (exists && ::access(nativeTarget.constData(), W_OK) != 0) return failure(path, errno);

  removeStaleTemps(dir, name);

  QByteArray tempPath;
  int fd = -1;
  for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
    QString suffix;
    for (int i = 0; i < kSuffixLength; ++i)
      suffix += QLatin1Char(kSuffixLetters[QRandomGenerator::system()->bounded(int(sizeof(kSuffixLetters) - 1))]);
    tempPath = nativeDir + '/' + QFile::encodeName(tempPrefix(name) + suffix);
    fd = ::open(tempPath.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0 && errno != EEXIST) break;
  }
  if (fd < 0) {
    const int err = errno;
    if ((err == EACCES || err == EPERM) && exists && S_ISREG(old.st_mode))
      return writeInPlace(path, nativeTarget, bytes);
    return failure(path, err);
  }

  auto abandon = [&](int err) {
    ::close(fd);
    ::unlink(tempPath.constData());
    return failure(path, err);
  };
  if (exists) {
    // The new file keeps the old one's permissions and, where we may, its owner.
    if (old.st_uid != ::geteuid() || old.st_gid != ::getegid()) {
      const int ignored = ::fchown(fd, old.st_uid, old.st_gid);
      Q_UNUSED(ignored)
    }
    ::fchmod(fd, old.st_mode & 07777);
  }
  // Unbuffered and synced: a full disk or a quota shows here, before the old file is touched.
  if (!pwriteAll(fd, bytes.constData(), bytes.size(), 0) || ::fsync(fd) != 0) return abandon(errno);
  if (::close(fd) != 0) {
    const int err = errno;
    ::unlink(tempPath.constData());
    return failure(path, err);
  }
  if (::rename(tempPath.constData(), nativeTarget.constData()) != 0) {
    const int err = errno;
    ::unlink(tempPath.constData());
    return failure(path, err);
  }
  syncFolder(nativeDir);
  WriteResult r;
  r.ok = true;
  r.path = path;
  return r;
}

bool readRegularFile(const QString& path, QByteArray* bytes, QString* reason) {
  // O_NONBLOCK: opening a FIFO for reading would otherwise wait for a writer.
  const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) {
    *reason = qt_error_string(errno);
    return false;
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    *reason = QStringLiteral("Not a regular file");
    ::close(fd);
    return false;
  }
  QFile f;
  if (!f.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
    *reason = f.errorString();
    ::close(fd);
    return false;
  }
  *bytes = f.readAll();
  if (f.error() != QFileDevice::NoError) {
    *reason = f.errorString();
    return false;
  }
  return true;
}

}  // namespace kx
