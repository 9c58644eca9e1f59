#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

#include "config/GlobalInfo.h"
#include "config/LeftoverHooks.h"

// The program-wide values shared by the main window, its tabs and their sessions.
struct KorvexState {
  QString lumatoFile;      // the file passed on the command line
  QString lumatoFileType;  // its extension, dot included
  QString strCurrentPath;  // the drive root, with a final "/"
  QString programDir;      // the program's folder, with a final "/"
  QString userConfigDir;   // the per-user settings folder, with a final "/"
  QString PDFiumDllDir;
  QString sCommandPath;  // the comment and description file of the user's language
  std::unique_ptr<TGlobalInfo> GlobalInf;
  bool closing = false;  // set once FormClose ran: runs tell the desktop nothing more
  // Where the runs record what a kill would leave behind (the window's state file).
  kx::LeftoverHooks leftovers;
  // A setting changed while Korvex runs (a remembered folder): it is saved now, so a crash
  // keeps it. Empty: kept until the settings are saved at the close.
  std::function<void()> settingsChanged;

  QString configDir() const { return programDir + QStringLiteral("ConvertConfig/"); }
};
