#include "platform/ProcessTable.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QThread>

#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace kx {

namespace {

QStringList processIds() {
  return QDir(QStringLiteral("/proc"))
      .entryList(QDir::Dirs | QDir::NoDotAndDotDot)
      .filter(QRegularExpression(QStringLiteral("^[0-9]+$")));
}

// At most `limit` bytes of a /proc file (all of it for -1); empty when it cannot be read.
QByteArray readSmallFile(const QString& path, qint64 limit = 4096) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) return {};
  return limit < 0 ? f.readAll() : f.read(limit);
}

// The fields of /proc/PID/stat after the command name: state, ppid, pgrp, ...
QList<QByteArray> statFields(const QString& pid) {
  const QByteArray stat = readSmallFile(QStringLiteral("/proc/") + pid + QStringLiteral("/stat"));
  const qsizetype close = stat.lastIndexOf(')');
  return close < 0 ? QList<QByteArray>() : stat.mid(close + 2).split(' ');
}

// True while a process other than a zombie belongs to the group. The leader's exit status
// is left for QProcess to collect.
bool groupHasLiveMember(pid_t pgid) {
  for (const QString& pid : processIds()) {
    const QList<QByteArray> f = statFields(pid);
    if (f.size() > 2 && f.at(2).toLongLong() == pgid && f.at(0) != "Z") return true;
  }
  return false;
}

}  // namespace

// The whole of a small /proc file through plain calls; empty when it cannot be read.
QByteArray readProcFile(const char* path) {
  const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return {};
  char buffer[1024];
  const ssize_t n = ::read(fd, buffer, sizeof buffer);
  ::close(fd);
  return n > 0 ? QByteArray(buffer, n) : QByteArray();
}

// Runs at every start (the single-copy rule), over every process of the machine: one
// readlink tells most processes apart, and only the few that match are looked at further.
int countUserProcessesNamed(const QString& name) {
  const uid_t me = ::getuid();
  DIR* proc = ::opendir("/proc");
  if (!proc) return 0;
  int count = 0;
  while (const dirent* entry = ::readdir(proc)) {
    const char* pid = entry->d_name;
    if (*pid < '1' || *pid > '9' || std::strspn(pid, "0123456789") != std::strlen(pid)) continue;
    char path[300];  // /proc/, a name of up to 255 bytes, /comm
    std::snprintf(path, sizeof path, "/proc/%s/exe", pid);
    char target[PATH_MAX];
    const ssize_t n = ::readlink(path, target, sizeof target - 1);
    QString exeName;
    if (n > 0) {
      QByteArray exe(target, n);
      if (exe.endsWith(" (deleted)")) exe.chop(10);
      exeName = QFile::decodeName(exe.mid(exe.lastIndexOf('/') + 1));
      if (!sameExecutableName(exeName, name)) continue;
    }
    std::snprintf(path, sizeof path, "/proc/%s", pid);
    struct stat st {};
    if (::stat(path, &st) != 0 || st.st_uid != me) continue;
    if (n <= 0) {
      // comm holds at most 15 bytes of the name.
      std::snprintf(path, sizeof path, "/proc/%s/comm", pid);
      exeName = QString::fromLocal8Bit(readProcFile(path)).trimmed();
      if (!sameExecutableName(exeName, name.left(15))) continue;
    }
    std::snprintf(path, sizeof path, "/proc/%s/stat", pid);
    const QByteArray stat = readProcFile(path);
    const qsizetype close = stat.lastIndexOf(')');
    if (close < 0 || stat.mid(close + 2, 1) == "Z") continue;
    ++count;
  }
  ::closedir(proc);
  return count;
}

bool terminateProcessGroup(qint64 pgid) {
  if (pgid <= 0) return false;
  if (::killpg(pid_t(pgid), SIGTERM) != 0) return false;
  for (int i = 0; i < 50; ++i) {
    if (!groupHasLiveMember(pid_t(pgid))) return true;
    QThread::msleep(10);
  }
  ::killpg(pid_t(pgid), SIGKILL);
  return true;
}

bool signalProcessGroup(qint64 pgid, bool kill) {
  return pgid > 0 && ::killpg(pid_t(pgid), kill ? SIGKILL : SIGTERM) == 0;
}

bool fileHeldByOtherProcess(const QString& path) {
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
      if (::stat(p.constData(), &st) == 0 && st.st_dev == target.st_dev && st.st_ino == target.st_ino) return true;
    }
    // Mapped files count too: maps lines read "addr perms offset major:minor inode path".
    const QByteArray maps = readSmallFile(dir + QStringLiteral("/maps"), -1);
    if (maps.isEmpty()) continue;
    const QByteArray inode = QByteArray::number(qulonglong(target.st_ino));
    for (const QByteArray& line : maps.split('\n')) {
      const QList<QByteArray> f = line.simplified().split(' ');
      if (f.size() < 6 || f.at(4) != inode) continue;
      const QList<QByteArray> dev = f.at(3).split(':');
      if (dev.size() != 2) continue;
      const unsigned maj = dev.at(0).toUInt(nullptr, 16);
      const unsigned min = dev.at(1).toUInt(nullptr, 16);
      if (makedev(maj, min) == target.st_dev) return true;
    }
  }
  return false;
}

ProcessActivity processActivity(qint64 pid) {
  QFile f(QStringLiteral("/proc/%1/stat").arg(pid));
  if (!f.open(QIODevice::ReadOnly)) return {};
  const QByteArray stat = f.readAll();
  // The fields after the name (which may hold spaces and parentheses) start with the state,
  // field 3; utime and stime are fields 14 and 15, in clock ticks.
  const QList<QByteArray> fields = stat.mid(stat.lastIndexOf(')') + 2).split(' ');
  if (fields.size() < 13) return {};
  const double ticks = double(::sysconf(_SC_CLK_TCK));
  return {true, (fields[14 - 3].toDouble() + fields[15 - 3].toDouble()) / ticks, fields[0] == "R"};
}

}  // namespace kx
