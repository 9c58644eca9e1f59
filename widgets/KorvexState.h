#pragma once

#include <QString>
#include <QStringList>
#include <memory>

#include "config/GlobalInfo.h"

// The program-wide values shared by the main window and its tabs.
struct KorvexState {
  QString lumatoFile;      // the file passed on the command line
  QString lumatoFileType;  // its extension, dot included
  QString strCurrentPath;  // the drive root, with a final "/"
  QString programDir;      // the program's folder, with a final "/"
  QString userConfigDir;   // the per-user settings folder, with a final "/"
  QString PDFiumDllDir;
  QString sCommandPath;  // the comment and description file of the user's language
  QString InitDescription;
  QString InitComment;
  QString FGIFState = QStringLiteral("0");  // the media tab's last animation; the media tab alone sets it
  QString LExe;
  QString FScramble;
  int iTabIndex = 0;
  int bSetSaveFlg = -1;
  QStringList pdfList;
  QStringList SuffixList;
  QStringList FFMList;
  QStringList Encryption_name_extensionList;
  QStringList Encryption_body_extensionList;
  QStringList Stream_extensionList;
  std::unique_ptr<TGlobalInfo> GlobalInf;
  bool closing = false;  // set once FormClose ran; runs stop at the next file

  QString configDir() const { return programDir + QStringLiteral("ConvertConfig/"); }
};
