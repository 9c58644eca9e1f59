#include "packaging/LogFile.h"

#include <QSaveFile>

namespace kx {

LogSaveResult saveLogFile(const QString& path, const QString& text) {
  QSaveFile file(path);
  const auto failed = [&] {
    const QString reason = file.errorString();
    file.cancelWriting();
    return LogSaveResult{false, path + QStringLiteral("\r\n") + reason};
  };
  // Unbuffered, so a full disk shows at the write that failed and not only at commit(),
  // which could otherwise still rename a short file over a good one.
  if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) return failed();
  QByteArray bytes("\xEF\xBB\xBF");
  bytes += text.toUtf8();
  if (file.write(bytes) != bytes.size()) return failed();
  if (!file.commit()) return LogSaveResult{false, path + QStringLiteral("\r\n") + file.errorString()};
  return {true, {}};
}

}  // namespace kx
