#pragma once

#include <QString>
#include <QStringList>
#include <array>

namespace kx {

// The causes of a failed file that Korvex can name in the user's words, ahead of the
// tool's own line.
enum class FailureCause {
  Unknown,
  NoSound,         // the file has no sound track for a sound conversion
  NoPicture,       // the file has no picture for a video or picture conversion
  DamagedInput,    // the file is damaged or cannot be read
  NotMedia,        // the file is no video or sound file at all
  DiskFull,        // the output's disk is full
  NoPermission,    // Korvex may not write in the output's folder
  NoFolder,        // the output's folder does not exist
  MissingEncoder,  // this FFmpeg lacks an encoder the conversion type needs
  DamagedPdf,      // the PDF is damaged or no PDF
  ProtectedPdf,    // the PDF is protected by a password
};
constexpr int kFailureCauses = int(FailureCause::ProtectedPdf) + 1;

// One sentence per cause, from the language file; "%1" stands for the folder and, for a
// full disk, "%2" for the space left. An empty sentence takes the built-in English one.
// The note of a file that finished from a source that ended early comes from there too.
struct CauseTexts {
  std::array<QString, kFailureCauses> sentences;
  QString endedEarlyNote;
  QString sentence(FailureCause cause) const;
  QString endedEarly() const;
};

// Why one file failed: the cause where known, the tool's decisive line (or the system's
// reason with its path), the folder a write went to, and for a full disk the room left
// there when the write failed (-1 until it was read).
struct Failure {
  FailureCause cause = FailureCause::Unknown;
  QString line;
  QString folder;
  qint64 freeBytes = -1;
};

// A failure whose cause Korvex cannot name: only its line is shown.
inline Failure plainFailure(const QString& line) { return {FailureCause::Unknown, line, {}}; }

// The reason as the user reads it: the cause's sentence, then the tool's line on a line of its
// own; only the line when the cause is unknown. A full disk's free space is the one read at the
// failure, else read now.
QString failureText(const Failure& failure, const CauseTexts& texts);

// The room left on the disk of the folder, or of the nearest folder above it that exists; 0
// when it cannot be read.
qint64 freeSpaceAt(const QString& folder);

// The cause that one line of a tool or of the system names; Unknown when it names none Korvex
// knows.
FailureCause causeOfLine(const QString& line);

// Causes on the output's side: a full disk, a missing folder or permission, a missing encoder,
// a missing sound track or picture for the output.
bool onOutputSide(FailureCause cause);

// True when the folder's disk has less room left than the biggest file in the folder, or than
// a megabyte: a tool's write error there is taken for a full disk.
bool diskLooksFull(const QString& folder);

// The cause of a system error number when writing into a folder.
FailureCause causeOfError(int error);

// Finds the decisive line of a tool's error output, fed line by line as they come: the first
// line that names a cause on the output's side (a full disk, a missing folder or encoder, a
// missing sound track or picture) wins over the first that names one on the input's side
// (damage, not media), which wins over the first line that reads as an error, which wins over
// the last line. Generic trailers never count.
class DecisiveLine {
 public:
  // `cause` is what the caller read in the line, with what it knows of the tool.
  void add(const QString& line, FailureCause cause);
  Failure failure() const;
  bool isEmpty() const { return last_.isEmpty(); }

 private:
  Failure output_;
  Failure input_;
  QString error_;
  QString last_;
};

// Lines that only repeat that a run failed, or hint at how to write command lines, and never
// say why: a decisive line is never one of them.
bool isGenericTrailer(const QString& line);

// True when the line reads as an error of its own (not a progress or statistics line).
bool readsAsError(const QString& line);

// The folders that making `folder` would create, outermost first; empty when it exists.
QStringList missingFolders(const QString& folder);
// Removes the folders of `made` (outermost first, as missingFolders lists them) that are still
// empty, innermost first; a folder that holds anything stays, and so do those around it.
void removeEmptyMadeFolders(const QStringList& made);

}  // namespace kx
