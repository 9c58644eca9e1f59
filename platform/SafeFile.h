#pragma once

#include <QByteArray>
#include <QString>

namespace kx {

// The outcome of a file write: the path and, on failure, the system's reason.
struct WriteResult {
  bool ok = false;
  QString path;
  QString reason;
  bool inPlace = false;  // written into the old file because its folder is not writable
  // The path and the reason on two lines, as message boxes show a file failure.
  QString message() const { return path + QStringLiteral("\n") + reason; }
};

// Replaces the file at path with bytes so that, whatever happens (full disk, quota, a kill,
// a power cut after the rename), the file holds either its complete old or its complete
// new content. The bytes go to a temporary file of our own pattern beside the target,
// every write checked and synced before the rename; the folder entry is synced afterwards.
// An existing file that this user may not write is refused. Stale temporary files that an
// interrupted save of the same target left behind are removed first.
// When the folder cannot be written but the file can, the file is rewritten in place after
// the space for the new content has been secured (see the implementation).
WriteResult writeFileSafely(const QString& path, const QByteArray& bytes);

// Reads a whole regular file without ever waiting for a writer: a FIFO, a socket or a device in
// its place is refused, not opened for reading. False with the system's reason (or "Not a
// regular file") when it cannot be read.
bool readRegularFile(const QString& path, QByteArray* bytes, QString* reason);

// True when fileName is the name of a temporary file that writeFileSafely makes beside
// targetName (and that a killed save may leave behind).
bool isSafeWriteTempName(const QString& fileName, const QString& targetName);

}  // namespace kx
