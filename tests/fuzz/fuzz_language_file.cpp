// The language file reader, and the locale names that choose the language.
#include "FuzzSupport.h"
#include "config/LanguageFile.h"
#include "platform/LanguageName.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  TGlobalInfo store;
  const kx::ReadResult r = kx::getLangeFile(kxf::inputFile(data, size), store);
  KXF_CHECK(r.ok, QString(), r.error);

  // The first line doubles as a locale name.
  const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
  const QString locale = QString::fromUtf8(bytes.left(bytes.indexOf('\n')));
  const QString name = kx::abbreviatedLanguageName(locale);
  KXF_CHECK(name.size() == 3, QStringLiteral("three letters"), name);
  const kx::LanguagePaths paths = kx::chooseLanguagePaths(name, QStringLiteral("/program/"));
  KXF_CHECK(paths.sLanguagePath.startsWith(QLatin1String("/program/")), QString(), paths.sLanguagePath);
  return 0;
}
