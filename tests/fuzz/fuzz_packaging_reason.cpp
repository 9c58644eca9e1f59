// The packaging tool's error output to the reason a file failed. Input: the error output, a
// NUL, the output folder.
#include "FuzzSupport.h"
#include "packaging/PackagingJob.h"
#include "util/TextRules.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QList<QByteArray> in = kxf::parts(data, size, 2);
  const QString logLine = QStringLiteral("[Error:failed] a.mp4");
  const QString folder = QString::fromUtf8(in.at(1));
  const QString reason = kx::packagingToolReason(in.at(0), logLine, folder, kx::CauseTexts{});
  // A failed file always has a reason; a tool that printed nothing telling leaves the log line.
  KXF_CHECK(!reason.isEmpty(), logLine, reason);
  bool said = false;
  for (const QByteArray& raw : in.at(0).split('\n')) {
    const QString line = kx::trimText(QString::fromLocal8Bit(raw));
    said = said || (!line.trimmed().isEmpty() && !kx::isGenericTrailer(line));
  }
  if (!said) KXF_CHECK(reason == logLine, logLine, reason);
  return 0;
}
