/*
 * Moves and copies files without ever replacing an existing target. renameNoReplace tries the
 * kernel's no-replace rename and, on file systems without that flag, checks for the target before
 * a plain rename. moveFileNoReplace relies on it and, only when source and target are on different
 * file systems, copies with copyChecked and then unlinks the source. copyChecked creates the
 * target exclusively, copies in 64 KiB blocks, syncs it, and removes the partial target on any
 * failure.
 */
#include "platform/FileMove.h"

#include <QFile>

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <cstring>

namespace kx {

namespace {

// For example, "/media/a/f.txt" with ENOSPC gives the path, a line break, then the system text for
// that error.
QString reason(const QString& path, int err) {
  return path + QStringLiteral("\n") + QString::fromLocal8Bit(std::strerror(err));
}

bool copyChecked(const QString& from, const QString& to, QString* error) {
  const int in = ::open(QFile::encodeName(from).constData(), O_RDONLY | O_CLOEXEC);
  if (in < 0) {
    *error = reason(from, errno);
    return false;
  }
  // O_EXCL makes the open fail with EEXIST when the target exists, so the target is always a file
  // this call created.
  const int out = ::open(QFile::encodeName(to).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  if (out < 0) {
    *error = reason(to, errno);
    ::close(in);
    return false;
  }
  char buffer[1 << 16];
  bool ok = true;
  while (ok) {
    const ssize_t n = ::read(in, buffer, sizeof buffer);
    if (n == 0) break;
    if (n < 0) {
      if (errno == EINTR) continue;
      *error = reason(from, errno);
      ok = false;
      break;
    }
    // write may take fewer bytes than asked, so the loop repeats until all n bytes of the block
    // are written.
    for (ssize_t done = 0; done < n;) {
      const ssize_t w = ::write(out, buffer + done, size_t(n - done));
      if (w < 0) {
        if (errno == EINTR) continue;
        *error = reason(to, errno);
        ok = false;
        break;
      }
      done += w;
    }
  }
  // A full disk may only show at fsync or close.
  if (ok && ::fsync(out) != 0) {
    *error = reason(to, errno);
    ok = false;
  }
  if (::close(out) != 0 && ok) {
    *error = reason(to, errno);
    ok = false;
  }
  ::close(in);
  // Safe to remove because O_EXCL guarantees the file is the partial copy this call created.
  if (!ok) ::unlink(QFile::encodeName(to).constData());
  return ok;
}

}  // namespace

bool renameNoReplace(const QString& from, const QString& to, QString* error, int* errorNumber) {
  const QByteArray src = QFile::encodeName(from);
  const QByteArray dst = QFile::encodeName(to);
  int err = 0;
  if (::renameat2(AT_FDCWD, src.constData(), AT_FDCWD, dst.constData(), RENAME_NOREPLACE) == 0) return true;
  err = errno;
  if (err == EINVAL || err == ENOSYS || err == ENOTSUP) {
    // File systems without the no-replace flag (FAT sticks): look first, then rename.
    struct stat st {};
    // lstat counts even a dangling symbolic link at the target as taken.
    if (::lstat(dst.constData(), &st) == 0) {
      err = EEXIST;
    } else if (::rename(src.constData(), dst.constData()) == 0) {
      return true;
    } else {
      err = errno;
    }
  }
  // Renaming a folder onto an empty one may report that as "not empty" instead.
  if (err == ENOTEMPTY) err = EEXIST;
  if (error) *error = reason(to, err);
  if (errorNumber) *errorNumber = err;
  return false;
}

bool copyFileNoReplace(const QString& from, const QString& to, QString* error) {
  QString ignored;
  // copyChecked always writes its error, so a local string receives it when the caller passes
  // none.
  return copyChecked(from, to, error ? error : &ignored);
}

bool moveFileNoReplace(const QString& from, const QString& to, QString* error) {
  int err = 0;
  QString renameError;
  if (renameNoReplace(from, to, &renameError, &err)) return true;
  // Only EXDEV, meaning different file systems, falls back to copying; EEXIST and every other
  // error return the rename's message.
  if (err != EXDEV) {
    *error = renameError;
    return false;
  }
  if (!copyChecked(from, to, error)) return false;
  const QByteArray src = QFile::encodeName(from);
  // The file is delivered; a source that cannot go stays where it was.
  ::unlink(src.constData());
  return true;
}

}  // namespace kx
