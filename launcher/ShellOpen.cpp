#include "launcher/ShellOpen.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QStringList>
#include <QThread>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <cerrno>
#include <vector>

#include "util/CommandLine.h"
#include "util/ToolEnvironment.h"

namespace kx {

namespace {

constexpr int kSuccess = 42;

bool isAddress(const QString& target) {
  static const QRegularExpression scheme(QStringLiteral("^[A-Za-z][A-Za-z0-9+.-]+:"));
  return scheme.match(target).hasMatch();
}

bool startsAsProgram(const QString& path) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) return false;
  const QByteArray head = f.read(4);
  return head.startsWith(
             "\x7f"
             "ELF") ||
         head.startsWith("#!");
}

// Starts argv detached in a session of its own; 0 or the errno of the failure.
int spawnDetached(const QStringList& argv, pid_t* pidOut) {
  std::vector<QByteArray> bytes;
  for (const QString& a : argv) bytes.push_back(QFile::encodeName(a));
  std::vector<char*> cargv;
  for (QByteArray& b : bytes) cargv.push_back(b.data());
  cargv.push_back(nullptr);
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSID);
  pid_t pid = 0;
  const int err = posix_spawn(&pid, cargv[0], nullptr, &attr, cargv.data(), ToolEnvironmentBlock().data());
  posix_spawnattr_destroy(&attr);
  if (pidOut) *pidOut = pid;
  return err;
}

}  // namespace

int mapSpawnError(int err) {
  switch (err) {
    case 0:
      return kSuccess;
    case ENOENT:
      return 2;
    case ENOTDIR:
      return 3;
    case EACCES:
    case EPERM:
      return 5;
    case ENOEXEC:
      return 11;
    case ENOMEM:
      return 8;
    default:
      return 31;
  }
}

int mapXdgOpenExit(bool stillRunning, int exitCode) {
  if (stillRunning || exitCode == 0) return kSuccess;
  if (exitCode == 2) return 2;
  return 31;
}

QString resolveOpenTarget(const QString& target) {
  if (target.isEmpty() || isAddress(target) || target.contains(QLatin1Char('/'))) return target;
  if (QFileInfo::exists(target)) return target;
  // A bare program name is looked up on the PATH, as the shell's "open" does.
  const QString onPath = QStandardPaths::findExecutable(target);
  return onPath.isEmpty() ? target : onPath;
}

int shellOpen(const QString& givenTarget, const QString& parameters, bool hasParameters) {
  if (givenTarget.isEmpty()) return 2;
  const QString target = resolveOpenTarget(givenTarget);
  if (!isAddress(target)) {
    const QFileInfo info(target);
    if (!info.exists()) return QFileInfo(info.absolutePath()).isDir() ? 2 : 3;
    if (info.isFile() && info.isExecutable() && startsAsProgram(target)) {
      QStringList argv{info.absoluteFilePath()};
      if (hasParameters) argv << splitCommandLine(parameters, false);
      return mapSpawnError(spawnDetached(argv, nullptr));
    }
  }
  const QString xdgOpen = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
  if (xdgOpen.isEmpty()) return 31;
  pid_t pid = 0;
  if (spawnDetached({xdgOpen, target}, &pid) != 0) return 31;
  // xdg-open may hand over to a program that keeps running: wait about 1.5 s for a verdict.
  for (int i = 0; i < 30; ++i) {
    int status = 0;
    if (::waitpid(pid, &status, WNOHANG) == pid)
      return mapXdgOpenExit(false, WIFEXITED(status) ? WEXITSTATUS(status) : 1);
    QThread::msleep(50);
  }
  return mapXdgOpenExit(true, 0);
}

}  // namespace kx
