/*
 * Maps a language code to the two catalogue file paths of that language and reads the language
 * file's keys into the global store through the shared key-line reader.
 */
#include "config/LanguageFile.h"

#include <QStringList>

#include "config/GlobalInfo.h"
#include "config/KeyLineReader.h"

namespace kx {

LanguagePaths chooseLanguagePaths(const QString& tmpLanguage, const QString& programDir) {
  const QString name = tmpLanguage.toUpper();
  QString tag = QStringLiteral("eng");
  // Compared after upper-casing: "jpn" gives tag "jp", so ".../ConvertConfig/Korvex_jp.cfg" and
  // ".../ConvertConfig/Korvex_Language_jp.cfg"; any other code, empty included, keeps "eng".
  if (name == QLatin1String("JPN"))
    tag = QStringLiteral("jp");
  else if (name == QLatin1String("CHS"))
    tag = QStringLiteral("cn");
  else if (name == QLatin1String("KOR"))
    tag = QStringLiteral("ko");
  const QString dir = programDir + QStringLiteral("ConvertConfig/");
  return {dir + QStringLiteral("Korvex_") + tag + QStringLiteral(".cfg"),
          dir + QStringLiteral("Korvex_Language_") + tag + QStringLiteral(".cfg")};
}

ReadResult getLangeFile(const QString& path, TGlobalInfo& store) {
  return readKeysIntoStore(path, TGlobalInfo::languageKeys(), store);
}

}  // namespace kx
