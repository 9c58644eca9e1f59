/*
 * Thin POSIX wrappers that turn paths into native bytes and answer from stat, opendir, mkdir and
 * access. Failure comes back as an empty result, -1, an errno value or a reason text.
 */
#include "util/platform/FileSystem.h"

#include <QFile>

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>

namespace kx {

QList<QByteArray> folderEntryNames(const QByteArray& folder) {
  QList<QByteArray> names;
  DIR* dir = ::opendir(folder.constData());
  if (!dir) return names;
  while (const dirent* e = ::readdir(dir)) {
    const QByteArray name(e->d_name);
    // readdir also returns the self and parent entries; they are dropped so callers see only real
    // names.
    if (name == "." || name == "..") continue;
    names << name;
  }
  ::closedir(dir);
  return names;
}

bool isFolderBytes(const QByteArray& path) {
  struct stat st {};
  // stat follows symbolic links, so a link to a folder counts as a folder; a failed stat gives
  // false.
  return ::stat(path.constData(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool isFileBytes(const QByteArray& path) {
  struct stat st {};
  return ::stat(path.constData(), &st) == 0 && S_ISREG(st.st_mode);
}

// Returns 1 when both paths are the same inode on the same device, 0 when they differ, and -1 when
// either cannot be stat'ed.
int sameExistingFile(const QString& a, const QString& b) {
  struct stat sa {};
  struct stat sb {};
  if (::stat(QFile::encodeName(a).constData(), &sa) != 0 || ::stat(QFile::encodeName(b).constData(), &sb) != 0)
    return -1;
  return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino ? 1 : 0;
}

// Returns 0 on success, else the errno value, such as EEXIST when the path already exists.
int makeFolder(const QString& path) { return ::mkdir(QFile::encodeName(path).constData(), 0777) == 0 ? 0 : errno; }

bool isReadOnlyFile(const QString& path) { return !readOnlyReason(path).isEmpty(); }

QString readOnlyReason(const QString& path) {
  const QByteArray native = QFile::encodeName(path);
  struct stat st {};
  // A file that cannot be stat'ed gives empty, so it is not reported as read-only.
  if (::stat(native.constData(), &st) != 0) return {};
  if (::access(native.constData(), W_OK) != 0) return qt_error_string(errno);
  // access lets root write even a file without write bits, so the mode bits are checked as well.
  if ((st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) return QStringLiteral("The file is read-only");
  return {};
}

}  // namespace kx
