/*
 * Small helpers for packaging one file at a time. They turn a file's extension into the tool's
 * switches, build the tool's argument list, judge its exit code and word the log lines. Others
 * tell whether an input line names a file, find the folder that shows a user folder's drive is
 * there, and propose and normalise log names. None keeps state, so they can be called in any
 * order.
 */
#include "packaging/ScrambleCommand.h"

#include <QDir>
#include <QFileInfo>

#include "util/TextRules.h"

namespace kx {

namespace {
QString yesNo(bool b) { return b ? QStringLiteral("yes") : QStringLiteral("no"); }
}  // namespace

ScrambleSwitches decideSwitches(const QString& fileName, bool autoDetection, bool tvStream,
                                const QStringList& nameExtensions, const QStringList& bodyExtensions,
                                const QStringList& streamExtensions) {
  // The extension is lowercased once, so every list is checked against the same form.
  const QString ext = extractFileExt(fileName).toLower();
  ScrambleSwitches s;
  if (autoDetection) {
    s.name = containsNoCase(nameExtensions, ext);
    s.body = containsNoCase(bodyExtensions, ext);
  }
  // The stream switch does not depend on automatic detection, only on the non-stop video tick and
  // its own list.
  s.stream = tvStream && containsNoCase(streamExtensions, ext);
  return s;
}

bool namesExistingFile(const QString& line) {
  const QFileInfo info(line);
  // An existing file named by a relative path is still refused.
  return !line.isEmpty() && info.isAbsolute() && info.isFile();
}

QStringList scrambleArguments(bool withFolder, const QString& folder, const ScrambleSwitches& s,
                              const QString& inputPath) {
  // With withFolder false and no switches set, the result is "-view=no", "-name=no", "-body=no",
  // "-stream=no", then the path.
  QStringList args{QStringLiteral("-view=no")};
  if (withFolder) args << QStringLiteral("-folder=") + folder;
  args << QStringLiteral("-name=") + yesNo(s.name) << QStringLiteral("-body=") + yesNo(s.body)
       << QStringLiteral("-stream=") + yesNo(s.stream) << inputPath;
  return args;
}

bool toolPackaged(int exitCode) { return exitCode == 1; }

QString packagedLogLine(bool autoDetection, const QString& fileName) {
  // Both labels are 12 characters wide, so the file names line up in the log.
  return (autoDetection ? QStringLiteral("[Converted] ") : QStringLiteral("[Copyed]    ")) + fileName;
}

QString errorLogLine(const QString& message, const QString& fileName) {
  return QStringLiteral("[Error:") + message + QStringLiteral("] ") + fileName;
}

bool blankIgnoringLineBreaks(const QString& text) {
  QString t = text;
  // CR and LF go first, so a text of only line breaks counts as blank.
  t.remove(QLatin1Char('\r'));
  t.remove(QLatin1Char('\n'));
  return trimText(t).isEmpty();
}

UserFolderDrive userFolderDrive(const QString& absoluteFolder) {
  // "/media/u/usb/docs" splits into media, u, usb, docs, and under(3) gives "/media/u/usb", which
  // must be a mount point.
  const QStringList steps = absoluteFolder.split(QLatin1Char('/'), Qt::SkipEmptyParts);
  auto under = [&](int depth) {
    return UserFolderDrive{QLatin1Char('/') + QStringList(steps.mid(0, depth)).join(QLatin1Char('/')), true};
  };
  if (steps.size() >= 3 && steps.at(0) == QLatin1String("media")) return under(3);
  if (steps.size() >= 4 && steps.at(0) == QLatin1String("run") && steps.at(1) == QLatin1String("media"))
    return under(4);
  if (steps.size() >= 2 && steps.at(0) == QLatin1String("mnt")) return under(2);
  // A one-step "/mnt" path, or any other path, falls back to the root with no mount point needed.
  return {QStringLiteral("/"), false};
}

QString proposedLogName(const QDateTime& now) {
  return QStringLiteral("Log_") + now.toString(QStringLiteral("yyyy-MM-dd_HHmmss"));
}

QString forceTxtExtension(const QString& path) {
  const QString ext = extractFileExt(path);
  // The comparison is exact, so ".TXT" is replaced rather than kept.
  if (ext == QLatin1String(".txt")) return path;
  return path.left(path.size() - ext.size()) + QStringLiteral(".txt");
}

}  // namespace kx
