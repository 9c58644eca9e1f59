#pragma once

#include <QList>
#include <QPair>
#include <QString>

namespace kx {

// Reads and writes "[section]" / "key=value" profile files like the Windows profile
// functions: names without letter case, keys and values trimmed, a value in matching
// quotes loses them, ";" lines are comments, the first matching section and key win.
// Writing keeps every line it does not change byte for byte (a byte-order mark too), ends
// lines with CR LF and replaces the file in one step through writeFileSafely.
class ProfileFile {
 public:
  // The value, cut to bufferSize - 1 characters; empty for a missing file, section or key.
  static QString read(const QString& path, const QString& section, const QString& key, int bufferSize);
  // False with the system's reason when the file cannot be written.
  static bool write(const QString& path, const QString& section, const QString& key, const QString& value,
                    QString* error = nullptr);
  // Several keys of one section, in one replacement of the file: after a failure or a kill
  // the file holds either all the new values or none of them.
  static bool writeKeys(const QString& path, const QString& section, const QList<QPair<QString, QString>>& entries,
                        QString* error = nullptr);
};

}  // namespace kx
