// The key-line reader: a configuration file's bytes to lines, and the key rule on every line.
#include "FuzzSupport.h"
#include "config/GlobalInfo.h"
#include "config/KeyLineReader.h"

namespace {

QStringList lowerKeys(const std::vector<TGlobalInfo::TextKey>& keys) {
  QStringList out;
  for (const auto& k : keys) out << k.key.toLower();
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const QStringList languageKeys = lowerKeys(TGlobalInfo::languageKeys());
  static const QStringList settingsKeys = lowerKeys(TGlobalInfo::settingsKeys());
  const kx::TextLines file = kx::readTextLines(kxf::inputFile(data, size));
  KXF_CHECK(file.ok, QString(), file.error);
  const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
  KXF_CHECK(kx::splitLines(bytes) == file.lines, QString(), QString());

  for (const QString& line : file.lines) {
    // A line never holds a line end.
    KXF_CHECK(!line.contains(QLatin1Char('\r')) && !line.contains(QLatin1Char('\n')), QString(), line);
    QString value;
    kx::matchKeyLine(line, languageKeys, &value);
    kx::matchKeyLineNoTabs(line, settingsKeys, &value);
  }

  // Lines written back with line ends read back as the same lines (unless the first one
  // begins with a second byte-order mark, which the reader takes as the file's own).
  if (file.lines.isEmpty() || !file.lines.first().startsWith(QChar(0xFEFF))) {
    QString text;
    for (const QString& line : file.lines) text += line + QLatin1Char('\n');
    const QByteArray written = text.toUtf8();
    const QStringList again = kx::splitLines(written);
    KXF_CHECK(again == file.lines, file.lines.join(QLatin1Char('|')), again.join(QLatin1Char('|')));
  }
  return 0;
}
