/*
 * Answers file questions for the Linux build: folder listings, type checks by raw byte path, file
 * identity by device and inode, folder creation, read-only reasons, and whether a folder's names
 * ignore letter case. namesIgnoreCase decides from the statfs type, by probing entries on FUSE
 * mounts, or by the per-folder casefold flag on other file systems. A function set through
 * setNamesIgnoreCaseStandIn overrides every one of these checks.
 */
#include "platform/FileSystem.h"

#include <QFile>
#include <QFileInfo>

#include <dirent.h>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>
#include <cerrno>

namespace kx {

// An unreadable folder gives an empty list, the same as an empty folder.
QList<QByteArray> folderEntryNames(const QByteArray& folder) {
  QList<QByteArray> names;
  DIR* dir = ::opendir(folder.constData());
  if (!dir) return names;
  while (const dirent* e = ::readdir(dir)) {
    const QByteArray name(e->d_name);
    if (name == "." || name == "..") continue;
    names << name;
  }
  ::closedir(dir);
  return names;
}

// stat follows symbolic links, so a link to a folder counts as a folder.
bool isFolderBytes(const QByteArray& path) {
  struct stat st {};
  return ::stat(path.constData(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool isFileBytes(const QByteArray& path) {
  struct stat st {};
  return ::stat(path.constData(), &st) == 0 && S_ISREG(st.st_mode);
}

// Returns -1 when either path cannot be stat'ed, 1 for the same device and inode (for example two
// hard links), and 0 otherwise.
int sameExistingFile(const QString& a, const QString& b) {
  struct stat sa {};
  struct stat sb {};
  if (::stat(QFile::encodeName(a).constData(), &sa) != 0 || ::stat(QFile::encodeName(b).constData(), &sb) != 0)
    return -1;
  return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino ? 1 : 0;
}

namespace {

std::function<bool(const QString&)>& caseStandIn() {
  // Empty until set; while it is empty, namesIgnoreCase runs the real checks.
  static std::function<bool(const QString&)> answer;
  return answer;
}

// A name with a letter whose other case is another name.
QByteArray caseSwapped(const QByteArray& name) {
  const QString text = QFile::decodeName(name);
  QString swapped = text;
  // For example, "Readme" becomes "rEADME", while "123" stays the same and gives an empty result,
  // which callers skip.
  for (QChar& c : swapped) c = c.isUpper() ? c.toLower() : c.toUpper();
  return swapped == text ? QByteArray() : QFile::encodeName(swapped);
}

// Whether the other case of an entry of `folder` leads to the same entry: 1 yes, 0 no, -1 when
// the folder has no entry with a letter to try.
int entriesIgnoreCase(const QByteArray& folder, dev_t device) {
  // Only the first entry that has letters and lies on the given device decides; entries on other
  // devices, such as mount points, are skipped. A swapped name that does not exist answers 0.
  for (const QByteArray& name : folderEntryNames(folder)) {
    const QByteArray other = caseSwapped(name);
    if (other.isEmpty()) continue;
    struct stat a {};
    struct stat b {};
    const QByteArray path = folder + '/' + name;
    const QByteArray otherPath = folder + '/' + other;
    if (::lstat(path.constData(), &a) != 0 || a.st_dev != device) continue;
    if (::lstat(otherPath.constData(), &b) != 0) return 0;
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino ? 1 : 0;
  }
  return -1;
}

}  // namespace

void setNamesIgnoreCaseStandIn(std::function<bool(const QString&)> answer) { caseStandIn() = std::move(answer); }

bool namesIgnoreCase(const QString& folder) {
  if (caseStandIn()) return caseStandIn()(folder);
  const QByteArray native = QFile::encodeName(folder);
  struct statfs fs {};
  if (::statfs(native.constData(), &fs) != 0) return false;
  constexpr unsigned long kFat = 0x4d44, kExfat = 0x2011bab0, kNtfs = 0x5346544e, kFuse = 0x65735546;
  const auto type = static_cast<unsigned long>(fs.f_type);
  // These file system types are taken as case-insensitive everywhere.
  if (type == kFat || type == kExfat || type == kNtfs) return true;
  if (type == kFuse) {
    // FUSE does not say what it serves: the folder's entries, or the folders above it on the
    // same disk, show it.
    struct stat st {};
    if (::stat(native.constData(), &st) != 0) return false;
    QString at = QFileInfo(folder).absoluteFilePath();
    // Walks up at most 64 levels until some folder has an entry to try; stopping at "/" or running
    // out of levels answers false.
    for (int depth = 0; depth < 64; ++depth) {
      const int answer = entriesIgnoreCase(QFile::encodeName(at), st.st_dev);
      if (answer >= 0) return answer == 1;
      const QString up = QFileInfo(at).path();
      if (up == at) break;
      at = up;
    }
    return false;
  }
  // ext4 and f2fs fold case per folder.
  const int fd = ::open(native.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return false;
  int flags = 0;
  // Opening or querying flags can fail; either failure, or a missing flag, answers false.
  const bool folds = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0 && (flags & FS_CASEFOLD_FL) != 0;
  ::close(fd);
  return folds;
}

// Returns 0 on success or the errno value, for example EEXIST when the folder exists.
int makeFolder(const QString& path) { return ::mkdir(QFile::encodeName(path).constData(), 0777) == 0 ? 0 : errno; }

bool isReadOnlyFile(const QString& path) { return !readOnlyReason(path).isEmpty(); }

// Empty when the file is missing or writable. Failing access gives the system error text. A file
// with no write bit for anyone gives the fixed text even when access succeeds, as it does for
// root.
QString readOnlyReason(const QString& path) {
  const QByteArray native = QFile::encodeName(path);
  struct stat st {};
  if (::stat(native.constData(), &st) != 0) return {};
  if (::access(native.constData(), W_OK) != 0) return qt_error_string(errno);
  if ((st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) return QStringLiteral("The file is read-only");
  return {};
}

}  // namespace kx
