#pragma once

#include <QString>

namespace kx {

struct LogSaveResult {
  bool ok = false;
  QString error;  // the path and the system's reason when not ok
};

// Writes the byte-order mark and the log text in UTF-8, as it stands, through the safe
// writer: the file is replaced only when every byte reached the disk, and a failed save
// leaves the old file, or none.
LogSaveResult saveLogFile(const QString& path, const QString& text);

}  // namespace kx
