/*
 * Carries out a shell-style "open" and returns codes where values above 32 mean success. shellOpen
 * first resolves a bare name through the current folder or the PATH. It reports missing local
 * targets itself, starts executables with an ELF header or a "#!" line directly as detached
 * processes, and passes everything else to xdg-open. mapSpawnError and mapXdgOpenExit turn the
 * results of both paths into the same code range.
 */
#include "launcher/ShellOpen.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QStringList>

#include <cerrno>

#include "platform/ChildProcess.h"
#include "util/CommandLine.h"

namespace kx {

namespace {

// Any value above 32 means success.
constexpr int kSuccess = 42;

bool isAddress(const QString& target) {
  // At least two characters come before the colon, so "C:/x" is not an address but "file:/x" is.
  static const QRegularExpression scheme(QStringLiteral("^[A-Za-z][A-Za-z0-9+.-]+:"));
  return scheme.match(target).hasMatch();
}

bool startsAsProgram(const QString& path) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) return false;
  // A file that cannot be read is not a program, and it goes to xdg-open instead.
  const QByteArray head = f.read(4);
  return head.startsWith(
             "\x7f"
             "ELF") ||
         head.startsWith("#!");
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
      // Any error not listed, including a negative value, becomes 31.
      return 31;
  }
}

int mapXdgOpenExit(bool stillRunning, int exitCode) {
  if (stillRunning || exitCode == 0) return kSuccess;
  if (exitCode == 2) return 2;
  return 31;
}

QString resolveOpenTarget(const QString& target) {
  // Anything containing "/" is taken as a path and never looked up on the PATH.
  if (target.isEmpty() || isAddress(target) || target.contains(QLatin1Char('/'))) return target;
  if (QFileInfo::exists(target)) return target;
  // A bare program name is looked up on the PATH, as the shell's "open" does.
  const QString onPath = QStandardPaths::findExecutable(target);
  // If the name is not found, it is returned unchanged, and shellOpen then reports it as missing.
  return onPath.isEmpty() ? target : onPath;
}

int shellOpen(const QString& givenTarget, const QString& parameters, bool hasParameters) {
  if (givenTarget.isEmpty()) return 2;
  const QString target = resolveOpenTarget(givenTarget);
  if (!isAddress(target)) {
    const QFileInfo info(target);
    // If the folder that should contain the target exists, the result is 2, otherwise 3:
    // "/tmp/nope/x" gives 3 when "/tmp/nope" is missing.
    if (!info.exists()) return QFileInfo(info.absolutePath()).isDir() ? 2 : 3;
    if (info.isFile() && info.isExecutable() && startsAsProgram(target)) {
      QStringList argv{info.absoluteFilePath()};
      // The parameters are split only when hasParameters is set; otherwise the program gets only
      // its own path.
      if (hasParameters) argv << splitCommandLine(parameters, false);
      return mapSpawnError(spawnDetached(argv));
    }
  }
  const QString xdgOpen = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
  if (xdgOpen.isEmpty()) return 31;
  // xdg-open may hand over to a program that keeps running: wait about 1.5 s for a verdict.
  const DetachedWait opener = spawnAndWait({xdgOpen, target}, 1500);
  // If xdg-open cannot be started, the result is the same 31 as when it is not found.
  if (opener.startError != 0) return 31;
  return mapXdgOpenExit(opener.stillRunning, opener.exitCode);
}

}  // namespace kx
