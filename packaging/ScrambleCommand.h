#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

namespace kx {

// What the packaging tool is asked to protect for one file.
struct ScrambleSwitches {
  bool name = false;
  bool body = false;
  bool stream = false;
};

// With automatic detection the name and body follow the extension lists, without it neither
// is protected; the stream follows its list only while non-stop video is ticked.
ScrambleSwitches decideSwitches(const QString& fileName, bool autoDetection, bool tvStream,
                                const QStringList& nameExtensions, const QStringList& bodyExtensions,
                                const QStringList& streamExtensions);

// The tool's arguments after its path, one argument each: "-view=no", "-folder=" + folder
// (left out when no output is chosen), "-name=", "-body=", "-stream=" and the input path.
QStringList scrambleArguments(bool withFolder, const QString& folder, const ScrambleSwitches& s,
                              const QString& inputPath);

// A line of the input list names a file to package when it is the absolute path of an
// existing file; a missing file, a folder or a relative path does not.
bool namesExistingFile(const QString& line);

// Only exit code 1 means packaged; 0, other codes, a signal and a failed start (-1) are errors.
bool toolPackaged(int exitCode);

// The log lines of one file.
QString packagedLogLine(bool autoDetection, const QString& fileName);
QString errorLogLine(const QString& message, const QString& fileName);
// True when the text holds nothing but CR, LF and blanks.
bool blankIgnoringLineBreaks(const QString& text);

// The folder whose presence tells that a user folder's drive is there: for paths under
// /media/USER/NAME, /run/media/USER/NAME and /mnt/NAME that folder (a mount point), for any
// other absolute path "/". The path must be absolute and clean.
struct UserFolderDrive {
  QString folder;
  bool mustBeMountPoint = false;
};
UserFolderDrive userFolderDrive(const QString& absoluteFolder);

// Log_yyyy-mm-dd_hhnnss
QString proposedLogName(const QDateTime& now);
// The extension made exactly ".txt": notes -> notes.txt, notes.log -> notes.txt, NOTES.TXT -> NOTES.txt.
QString forceTxtExtension(const QString& path);

}  // namespace kx
