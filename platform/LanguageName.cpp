/*
 * Turns a POSIX locale string into a Windows-style three-letter language name. The codeset and
 * modifier are cut off, the language part is lowercased and the region uppercased, and a fixed
 * table picks the name, with ENU for anything it lacks. The environment reader maps the first
 * non-empty variable of LC_ALL, LC_MESSAGES and LANG.
 */
#include "platform/LanguageName.h"

#include <QRegularExpression>

namespace kx {

QString abbreviatedLanguageName(const QString& locale) {
  QString name = locale;
  // Example: "zh_TW.UTF-8" is cut at "." to "zh_TW", giving lang "zh" and region "TW", hence CHT;
  // a "@euro" modifier is cut the same way.
  const qsizetype cut = name.indexOf(QRegularExpression(QStringLiteral("[.@]")));
  if (cut >= 0) name.truncate(cut);
  const QString lang = name.section(QLatin1Char('_'), 0, 0).toLower();
  const QString region = name.section(QLatin1Char('_'), 1).toUpper();
  if (lang == QLatin1String("ja")) return QStringLiteral("JPN");
  if (lang == QLatin1String("ko")) return QStringLiteral("KOR");
  if (lang == QLatin1String("zh")) {
    if (region == QLatin1String("TW")) return QStringLiteral("CHT");
    if (region == QLatin1String("HK")) return QStringLiteral("ZHH");
    if (region == QLatin1String("SG")) return QStringLiteral("ZHI");
    if (region == QLatin1String("MO")) return QStringLiteral("ZHM");
    return QStringLiteral("CHS");  // zh, zh_CN, zh_Hans
  }
  if (lang == QLatin1String("en")) return region == QLatin1String("GB") ? QStringLiteral("ENG") : QStringLiteral("ENU");
  if (lang == QLatin1String("de")) return QStringLiteral("DEU");
  if (lang == QLatin1String("fr")) return QStringLiteral("FRA");
  return QStringLiteral("ENU");
}

QString languageNameFromEnvironment(const std::function<QString(const char*)>& getenv) {
  // A variable that is set but empty is skipped; the first non-empty one decides, even when it
  // maps to the ENU fallback.
  for (const char* var : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const QString v = getenv(var);
    if (!v.isEmpty()) return abbreviatedLanguageName(v);
  }
  return QStringLiteral("ENU");
}

}  // namespace kx
