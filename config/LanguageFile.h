#pragma once

#include <QString>
#include <functional>

#include "config/KeyLineReader.h"

namespace kx {

// The Windows three-letter language name for the user's locale, from the first non-empty
// of LC_ALL, LC_MESSAGES and LANG (as given by getenv).
QString languageNameFromEnvironment(const std::function<QString(const char*)>& getenv);
// Maps a locale name such as "ja_JP.UTF-8" to its three-letter name; ENU for anything unknown.
QString abbreviatedLanguageName(const QString& locale);

struct LanguagePaths {
  QString sCommandPath;   // the catalogue's comment and description file
  QString sLanguagePath;  // the language file
};
// programDir ends with "/".
LanguagePaths chooseLanguagePaths(const QString& tmpLanguage, const QString& programDir);

// Reads the language file into the store.
ReadResult getLangeFile(const QString& path, TGlobalInfo& store);

}  // namespace kx
