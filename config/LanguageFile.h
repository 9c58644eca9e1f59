#pragma once

#include <QString>

#include "config/KeyLineReader.h"

namespace kx {

struct LanguagePaths {
  QString sCommandPath;   // the catalogue's comment and description file
  QString sLanguagePath;  // the language file
};
// programDir ends with "/".
LanguagePaths chooseLanguagePaths(const QString& tmpLanguage, const QString& programDir);

// Reads the language file into the store.
ReadResult getLangeFile(const QString& path, TGlobalInfo& store);

}  // namespace kx
