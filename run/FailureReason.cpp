/*
 * Turns a failed tool run into a reason the user can read. causeOfLine sorts one line of output
 * into a FailureCause, first by the system's own error texts in the current language, then by the
 * English phrases the tools write. DecisiveLine is fed every line with its cause and keeps the one
 * to show, ranking output-side causes, then input-side ones, then error-like lines, then the last
 * line. failureText builds the sentence for the cause, filling in the folder and free space, and
 * adds the line below it. Helpers measure free space, guess a full disk, and list or remove the
 * folders an output would create.
 */
#include "run/FailureReason.h"

#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QStorageInfo>

#include <cerrno>
#include <cstring>

#include "util/CommandLine.h"

namespace kx {

namespace {

// These are the English fallbacks: %1 is the folder and %2 the free space. Unknown has no
// sentence, because its text is the line alone.
const char* builtInSentence(FailureCause cause) {
  switch (cause) {
    case FailureCause::NoSound:
      return "The file has no sound track.";
    case FailureCause::NoPicture:
      return "The file has no picture.";
    case FailureCause::DamagedInput:
      return "The file is damaged or cannot be read.";
    case FailureCause::NotMedia:
      return "The file is not a video or sound file.";
    case FailureCause::DiskFull:
      return "The disk is full: %2 free in %1.";
    case FailureCause::NoPermission:
      return "Korvex may not write in %1.";
    case FailureCause::NoFolder:
      return "The folder does not exist: %1";
    case FailureCause::MissingEncoder:
      return "This FFmpeg lacks an encoder that this conversion type needs.";
    case FailureCause::DamagedPdf:
      return "The PDF is damaged or is not a PDF.";
    case FailureCause::ProtectedPdf:
      return "The PDF is protected by a password.";
    case FailureCause::Unknown:
      break;
  }
  return "";
}

bool containsAny(const QString& line, std::initializer_list<const char*> texts) {
  for (const char* t : texts)
    if (line.contains(QLatin1String(t), Qt::CaseInsensitive)) return true;
  return false;
}

}  // namespace

QString CauseTexts::sentence(FailureCause cause) const {
  // The enum value is the index; sentences has kFailureCauses slots, one for each cause.
  const QString& own = sentences[size_t(cause)];
  // A sentence made only of whitespace also falls back to the built-in one.
  return own.trimmed().isEmpty() ? QString::fromUtf8(builtInSentence(cause)) : own;
}

QString CauseTexts::endedEarly() const {
  return endedEarlyNote.trimmed().isEmpty()
             ? QStringLiteral(
                   "The source file ends early (it seems cut off), so the output is shorter than the "
                   "length the file states.")
             : endedEarlyNote;
}

QString failureText(const Failure& failure, const CauseTexts& texts) {
  if (failure.cause == FailureCause::Unknown) return failure.line;
  QString free;
  // A freeBytes of -1 means the room was not read when the write failed, so it is measured now.
  if (failure.cause == FailureCause::DiskFull)
    free = QLocale().formattedDataSize(failure.freeBytes >= 0 ? failure.freeBytes : freeSpaceAt(failure.folder));
  // One pass, so a folder name holding "%2" stays as it is.
  const QString sentence = substitutePercentArgs(texts.sentence(failure.cause), failure.folder, free);
  // Example: DiskFull for /out gives "The disk is full: <size> free in /out." followed by a
  // newline and the tool's line.
  return failure.line.isEmpty() ? sentence : sentence + QLatin1Char('\n') + failure.line;
}

qint64 freeSpaceAt(const QString& folder) {
  // The walk climbs to the nearest folder that exists. It stops at the root, where path() returns
  // the path itself. Example: for /mnt/usb/new/out with only /mnt/usb present, /mnt/usb is
  // measured.
  QString existing = QFileInfo(folder).absoluteFilePath();
  while (!QFileInfo::exists(existing) && QFileInfo(existing).path() != existing) existing = QFileInfo(existing).path();
  const QStorageInfo disk(existing);
  // Both a negative count and an unreadable disk give 0.
  return disk.isValid() ? qMax<qint64>(0, disk.bytesAvailable()) : 0;
}

FailureCause causeOfLine(const QString& line) {
  // The system's own words for the causes, which follow the user's language; the tools and Qt
  // write the English ones below.
  for (const int error : {ENOSPC, EDQUOT, EACCES, EPERM, EROFS, ENOENT, ENOTDIR}) {
    // An empty text would be found in every line, so it is skipped.
    const QString words = QString::fromLocal8Bit(std::strerror(error));
    if (!words.isEmpty() && line.contains(words)) return causeOfError(error);
  }
  // The checks run in order and the first match wins, so a line naming both a full disk and a
  // missing file counts as DiskFull.
  if (containsAny(line, {"No space left on device", "Disk quota exceeded"})) return FailureCause::DiskFull;
  if (containsAny(line, {"Permission denied", "Read-only file system", "Operation not permitted"}))
    return FailureCause::NoPermission;
  if (containsAny(line, {"No such file or directory", "Not a directory"})) return FailureCause::NoFolder;
  if (containsAny(line, {"Unknown encoder", "Encoder not found", "Automatic encoder selection failed"}))
    return FailureCause::MissingEncoder;
  // Damage inside a file that was recognised as media.
  if (containsAny(line, {"moov atom not found", "Error while decoding", "corrupt", "Truncated", "partial file",
                         "Invalid NAL", "Header missing", "EBML header parsing failed"}))
    return FailureCause::DamagedInput;
  // A file FFmpeg cannot recognise as any kind of media.
  if (containsAny(line, {"misdetection possible", "Invalid data found when processing input",
                         "Cannot determine format of input stream"}))
    return FailureCause::NotMedia;
  // pdftocairo's words for a protected or a damaged PDF.
  if (containsAny(line, {"Incorrect password", "Incorrect owner password", "Incorrect user password"}))
    return FailureCause::ProtectedPdf;
  if (containsAny(line, {"Couldn't find trailer dictionary", "Couldn't read xref table", "May not be a PDF file"}))
    return FailureCause::DamagedPdf;
  return FailureCause::Unknown;
}

FailureCause causeOfError(int error) {
  switch (error) {
    case ENOSPC:
    case EDQUOT:
      return FailureCause::DiskFull;
    case EACCES:
    case EPERM:
    case EROFS:
      return FailureCause::NoPermission;
    case ENOENT:
    case ENOTDIR:
      return FailureCause::NoFolder;
    default:
      return FailureCause::Unknown;
  }
}

// DecisiveLine uses this split to rank output-side causes above input-side ones.
bool onOutputSide(FailureCause cause) {
  switch (cause) {
    case FailureCause::DiskFull:
    case FailureCause::NoPermission:
    case FailureCause::NoFolder:
    case FailureCause::MissingEncoder:
    case FailureCause::NoSound:
    case FailureCause::NoPicture:
      return true;
    default:
      return false;
  }
}

bool diskLooksFull(const QString& folder) {
  const QStorageInfo disk(folder);
  if (!disk.isValid()) return false;
  // The floor is one mebibyte. Example: a folder holding 200 KB and 5 MB files, with 3 MB free,
  // looks full; an empty folder looks full below 1 MiB free.
  qint64 biggest = 1024 * 1024;
  for (const QFileInfo& f : QDir(folder).entryInfoList(QDir::Files | QDir::Hidden)) biggest = qMax(biggest, f.size());
  return disk.bytesAvailable() < biggest;
}

void DecisiveLine::add(const QString& line, FailureCause cause) {
  // Blank lines and trailers change nothing, not even the last line.
  if (line.trimmed().isEmpty() || isGenericTrailer(line)) return;
  last_ = line;
  if (cause != FailureCause::Unknown) {
    Failure& first = onOutputSide(cause) ? output_ : input_;
    // Only the first line on each side is kept. Its folder stays empty and its freeBytes stays at
    // -1.
    if (first.line.isEmpty()) first = {cause, line, {}};
  } else if (error_.isEmpty() && readsAsError(line)) {
    error_ = line;
  }
}

Failure DecisiveLine::failure() const {
  if (!output_.line.isEmpty()) return output_;
  if (!input_.line.isEmpty()) return input_;
  return {FailureCause::Unknown, error_.isEmpty() ? last_ : error_, {}};
}

bool isGenericTrailer(const QString& line) {
  const QString t = line.trimmed();
  static const char* const kTrailers[] = {
      "Conversion failed!",
      "Error opening output files",
      "Error opening output file",
      "Error opening input files",
      "To ignore this",
      "Exiting normally",
      "Error initializing output stream",
  };
  for (const char* p : kTrailers)
    if (t.startsWith(QLatin1String(p))) return true;
  return false;
}

bool readsAsError(const QString& line) {
  // The match is a case-insensitive substring, so "Error" anywhere in the line counts.
  return containsAny(line, {"error", "invalid", "failed", "cannot", "could not", "couldn't", "unable", "not found",
                            "unknown", "unsupported", "no such", "does not", "matches no", "denied"});
}

QStringList missingFolders(const QString& folder) {
  QStringList missing;
  QString path = QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
  // Missing folders are collected while climbing; prepend keeps the outermost first. Example: with
  // /a present, /a/b/c gives [/a/b, /a/b/c].
  while (!path.isEmpty() && !QFileInfo::exists(path)) {
    missing.prepend(path);
    const QString parent = QFileInfo(path).path();
    // At the root, the parent is the path itself, so the walk must stop there.
    if (parent == path) break;
    path = parent;
  }
  return missing;
}

// Example: for [/a/b, /a/b/c] where /a/b/c holds a file, the first rmdir fails and nothing is
// removed.
void removeEmptyMadeFolders(const QStringList& made) {
  // rmdir removes only an empty folder; once one stays, so must every folder around it.
  for (qsizetype i = made.size() - 1; i >= 0; --i)
    if (!QDir().rmdir(made.at(i))) break;
}

}  // namespace kx
