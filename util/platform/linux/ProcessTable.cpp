/*
 * Reads the /proc tree to count this user's processes by executable name, to end a whole process
 * group, and to tell whether another process holds a file open or mapped. The anonymous helpers
 * list the numeric /proc entries and parse /proc/PID/stat, and the public functions build on them.
 * A process can vanish between listing and reading, so an unreadable file gives an empty result
 * and that process is skipped.
 */
#include "util/platform/ProcessTable.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QThread>

#include <signal.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>
#include <cerrno>

namespace kx {

namespace {

// Only all-digit names in /proc are processes; entries such as "self" are filtered out.
QStringList processIds() {
  return QDir(QStringLiteral("/proc"))
      .entryList(QDir::Dirs | QDir::NoDotAndDotDot)
      .filter(QRegularExpression(QStringLiteral("^[0-9]+$")));
}

// At most `limit` bytes of a /proc file (all of it for -1); empty when it cannot be read.
QByteArray readSmallFile(const QString& path, qint64 limit = 4096) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) return {};
  // A limit of -1 reads the whole file, which maps needs because it can be longer than the default
  // 4096 bytes.
  return limit < 0 ? f.readAll() : f.read(limit);
}

// The fields of /proc/PID/stat after the command name: state, ppid, pgrp, ...
QList<QByteArray> statFields(const QString& pid) {
  const QByteArray stat = readSmallFile(QStringLiteral("/proc/") + pid + QStringLiteral("/stat"));
  // The command name sits in parentheses and may hold spaces or ')', so the last ')' is searched
  // for and fields start two bytes after it. For "7 (a b) S 1 7 ...", the list holds "S", then the
  // parent id, then the group id.
  const qsizetype close = stat.lastIndexOf(')');
  return close < 0 ? QList<QByteArray>() : stat.mid(close + 2).split(' ');
}

bool isZombie(const QString& pid) { return statFields(pid).value(0) == "Z"; }

// True while a process other than a zombie belongs to the group. The leader's exit status
// is left for QProcess to collect.
bool groupHasLiveMember(pid_t pgid) {
  for (const QString& pid : processIds()) {
    const QList<QByteArray> f = statFields(pid);
    // Field 2 is pgrp; a group with only zombies left counts as empty.
    if (f.size() > 2 && f.at(2).toLongLong() == pgid && f.at(0) != "Z") return true;
  }
  return false;
}

}  // namespace

int countUserProcessesNamed(const QString& name) {
  const uid_t me = ::getuid();
  int count = 0;
  for (const QString& pid : processIds()) {
    const QString dir = QStringLiteral("/proc/") + pid;
    struct stat st {};
    // Only processes whose /proc folder is owned by this real user are counted.
    if (::stat(QFile::encodeName(dir).constData(), &st) != 0 || st.st_uid != me) continue;
    if (isZombie(pid)) continue;
    QString exe = QFile::symLinkTarget(dir + QStringLiteral("/exe"));
    QString exeName;
    if (!exe.isEmpty()) {
      // The kernel appends " (deleted)" (10 characters) when the executable was removed or
      // replaced; it is cut so the name still matches.
      if (exe.endsWith(QLatin1String(" (deleted)"))) exe.chop(10);
      exeName = QFileInfo(exe).fileName();
    } else {
      // When exe cannot be read, comm gives the name instead.
      exeName = QString::fromLocal8Bit(readSmallFile(dir + QStringLiteral("/comm"))).trimmed();
      // comm holds at most 15 bytes of the name.
      if (sameExecutableName(exeName, name.left(15))) {
        ++count;
        continue;
      }
    }
    if (sameExecutableName(exeName, name)) ++count;
  }
  return count;
}

bool terminateProcessGroup(qint64 pgid) {
  if (pgid <= 0) return false;
  // When killpg fails, for example because the group no longer exists, false is returned without
  // waiting.
  if (::killpg(pid_t(pgid), SIGTERM) != 0) return false;
  // Polls up to 50 times, 10 ms apart (about half a second), for the group to empty before SIGKILL
  // is sent. True is returned either way, since the group was signalled.
  for (int i = 0; i < 50; ++i) {
    if (!groupHasLiveMember(pid_t(pgid))) return true;
    QThread::msleep(10);
  }
  ::killpg(pid_t(pgid), SIGKILL);
  return true;
}

bool fileHeldByOtherProcess(const QString& path) {
  // A file that cannot be stat'ed is treated as not held.
  struct stat target {};
  if (::stat(QFile::encodeName(path).constData(), &target) != 0) return false;
  const QString self = QString::number(::getpid());
  for (const QString& pid : processIds()) {
    if (pid == self) continue;
    const QString dir = QStringLiteral("/proc/") + pid;
    const QStringList fds =
        QDir(dir + QStringLiteral("/fd")).entryList(QDir::System | QDir::NoDotAndDotDot | QDir::AllEntries);
    for (const QString& fd : fds) {
      struct stat st {};
      const QByteArray p = QFile::encodeName(dir + QStringLiteral("/fd/") + fd);
      // stat on /proc/PID/fd/N follows the link to the opened file, so device and inode identify
      // it whatever path opened it. The fd folders of processes this user cannot read list
      // nothing.
      if (::stat(p.constData(), &st) == 0 && st.st_dev == target.st_dev && st.st_ino == target.st_ino) return true;
    }
    // Mapped files count too: maps lines read "addr perms offset major:minor inode path".
    const QByteArray maps = readSmallFile(dir + QStringLiteral("/maps"), -1);
    if (maps.isEmpty()) continue;
    const QByteArray inode = QByteArray::number(qulonglong(target.st_ino));
    for (const QByteArray& line : maps.split('\n')) {
      const QList<QByteArray> f = line.simplified().split(' ');
      // Field 4 is the inode and field 3 the device; lines with fewer than six fields have no path
      // and are skipped.
      if (f.size() < 6 || f.at(4) != inode) continue;
      const QList<QByteArray> dev = f.at(3).split(':');
      if (dev.size() != 2) continue;
      // The device numbers are hex, so "fd:01" is major 253, minor 1; makedev combines them for
      // comparison with st_dev.
      const unsigned maj = dev.at(0).toUInt(nullptr, 16);
      const unsigned min = dev.at(1).toUInt(nullptr, 16);
      if (makedev(maj, min) == target.st_dev) return true;
    }
  }
  return false;
}

}  // namespace kx
