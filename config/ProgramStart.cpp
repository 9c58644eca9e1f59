/*
 * Fills the program-wide state at start. setProgramFolders takes the folders from the platform,
 * and the two readers then fill the shared TGlobalInfo store from the language file and the
 * settings file. Both readers build their paths from programDir, so setProgramFolders must run
 * first. readSettingsFile reuses the store that the language read made, and makes one only when
 * none exists yet.
 */
#include "config/ProgramStart.h"

#include <QFileInfo>

#include <memory>

#include "config/KorvexState.h"
#include "config/LanguageFile.h"
#include "config/SettingsFile.h"
#include "config/SettingsLocation.h"
#include "platform/Platform.h"

namespace kx {

void setProgramFolders(KorvexState& st, const Platform& platform) {
  st.programDir = platform.programDir();
  st.userConfigDir = platform.userConfigDir();
  st.PDFiumDllDir = st.programDir + QStringLiteral("ConvertConfig");
  st.strCurrentPath = platform.driveRoot();
}

StartRead readLanguageFile(KorvexState& st, const QString& language) {
  const LanguagePaths paths = chooseLanguagePaths(language, st.programDir);
  st.sCommandPath = paths.sCommandPath;
  // Replaces any earlier store, so settings read before this call are dropped; the language file
  // must be read before the settings.
  st.GlobalInf = std::make_unique<TGlobalInfo>();
  StartRead r;
  r.exists = QFileInfo::exists(paths.sLanguagePath);
  if (r.exists) r.result = getLangeFile(paths.sLanguagePath, *st.GlobalInf);
  return r;
}

StartRead readSettingsFile(KorvexState& st) {
  const QString path = settingsFileToRead(st.programDir, st.userConfigDir);
  if (!st.GlobalInf) st.GlobalInf = std::make_unique<TGlobalInfo>();
  StartRead r;
  r.exists = QFileInfo::exists(path);
  if (r.exists) r.result = getConvSetInfo(path, *st.GlobalInf);
  return r;
}

}  // namespace kx
