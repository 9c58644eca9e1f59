/*
 * Writes the log text as UTF-8 after a byte-order mark and returns the writer's message when the
 * save fails.
 */
#include "packaging/LogFile.h"

#include "platform/SafeFile.h"

namespace kx {

LogSaveResult saveLogFile(const QString& path, const QString& text) {
  const WriteResult r = writeFileSafely(path, QByteArray("\xEF\xBB\xBF") + text.toUtf8());
  return {r.ok, r.ok ? QString() : r.message()};
}

}  // namespace kx
