#pragma once

#include <QString>
#include <functional>

namespace kx {

// The Windows three-letter language name for the user's locale, from the first non-empty
// of LC_ALL, LC_MESSAGES and LANG (as given by getenv).
QString languageNameFromEnvironment(const std::function<QString(const char*)>& getenv);
// Maps a locale name such as "ja_JP.UTF-8" to its three-letter name; ENU for anything unknown.
QString abbreviatedLanguageName(const QString& locale);

}  // namespace kx
