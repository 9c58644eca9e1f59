/*
 * Decides whether a packaging run may begin and, once the user agrees, builds the settings every
 * file is handed over with. check() runs its steps in a fixed order: user folder, input list,
 * medium tool, medium folder, then the confirmation question. It stops at the first failure with a
 * Stop code and, where there is one, a message for the view. settings() then turns the form and
 * the tool found into a PackagingRunSettings. Both read their texts and the medium key from the
 * shared TGlobalInfo store.
 */
#include "packaging/PackagingStart.h"

#include <QFileInfo>

#include "config/GlobalInfo.h"
#include "packaging/MediumTool.h"
#include "packaging/ScrambleCommand.h"
#include "platform/Platform.h"
#include "util/TextRules.h"
#include "util/UserFolder.h"

namespace kx {

PackagingStart::PackagingStart(TGlobalInfo& store, const Platform& platform, QString configDir)
    : store_(store), platform_(platform), configDir_(std::move(configDir)) {}

UserFolderCheck PackagingStart::checkUserFolder(const QString& typed) const {
  // Text made only of whitespace counts as Blank, the same as nothing typed.
  const QString trimmed = trimText(typed);
  if (trimmed.isEmpty()) return UserFolderCheck::Blank;
  const UserFolderDrive drive = userFolderDrive(resolveUserFolder(trimmed, platform_.homeDir()));
  // Only the drive's folder is tested. It must be a directory and, when the drive demands it, a
  // mount point; otherwise the result is Missing.
  const bool present =
      QFileInfo(drive.folder).isDir() && (!drive.mustBeMountPoint || platform_.isMountPoint(drive.folder));
  return present ? UserFolderCheck::Ready : UserFolderCheck::Missing;
}

PackagingStartCheck PackagingStart::check(const PackagingForm& form) {
  using Stop = PackagingStartCheck::Stop;
  PackagingStartCheck c;
  // Only the user-folder output is checked here; the medium outputs are checked after the tool
  // search.
  if (form.output == PackagingOutput::UserFolder) {
    switch (checkUserFolder(form.userFolder)) {
      case UserFolderCheck::Blank:
        c.stop = Stop::UserFolderBlank;
        return c;
      case UserFolderCheck::Missing:
        c.stop = Stop::UserFolderMissing;
        return c;
      case UserFolderCheck::Ready:
        c.userFolderReady = true;
        break;
    }
  }
  // An input list of only blanks and line breaks stops with NoInputs before the medium is looked
  // at.
  if (blankIgnoringLineBreaks(form.inputText)) {
    c.stop = Stop::NoInputs;
    c.message = store_.GetKorvex_Msg06();
    return c;
  }
  // A blank log does not stop the run; it only asks the view to empty it.
  c.clearLog = blankIgnoringLineBreaks(form.logText);

  QString tool;
  const QString drive = MediumRecognition::mediumDrive(platform_.removableDrives());
  // With no removable medium drive the tool stays empty, and the check stops with NoTool.
  if (!drive.isEmpty()) {
    // The output-name prediction needs the medium key: the medium is recognised first if no key
    // is known.
    if (store_.GetUsbInfo_Key().isEmpty()) c.recognition = MediumRecognition(store_, configDir_).recognise(drive);
    tool = findMediumTool(drive, QStringLiteral("Scramble.exe"));
  }
  // Set even when empty, so the session can tell that a search ran, even one that found nothing.
  c.toolPath = tool;
  if (tool.isEmpty()) {
    c.stop = Stop::NoTool;
    c.message = store_.GetKorvex_Msg01();
    return c;
  }
  // A medium folder that no recognition filled (or a medium without a standard folder) would
  // send the tool an empty folder switch. The folders are the tab's as the recognition left them.
  const QString contentFolder = c.recognition ? c.recognition->contentFolder : form.contentFolder;
  const QString workFolder = c.recognition ? c.recognition->workFolder : form.workFolder;
  // Only the chosen medium output needs its folder; with UserFolder or None, empty medium folders
  // pass.
  const bool noMediumFolder = (form.output == PackagingOutput::MediumContent && trimText(contentFolder).isEmpty()) ||
                              (form.output == PackagingOutput::MediumWork && trimText(workFolder).isEmpty());
  if (noMediumFolder) {
    c.stop = Stop::NoMediumFolder;
    c.message = store_.GetKorvex_Msg12();
    return c;
  }
  // With automatic detection on there is no question, and the view starts at once.
  if (!form.autoDetection) c.question = store_.GetKorvex_Msg05();
  return c;
}

PackagingRunSettings PackagingStart::settings(const PackagingForm& form, const QString& toolPath,
                                              const QStringList& nameExtensions, const QStringList& bodyExtensions,
                                              const QStringList& streamExtensions) const {
  PackagingRunSettings s;
  s.tool = toolInvocation(toolPath);
  // withFolder is false only for None, and folder then stays empty.
  s.withFolder = form.output != PackagingOutput::None;
  switch (form.output) {
    case PackagingOutput::MediumContent:
      // The folder is trimmed for the switch, while the prediction keeps the text as shown,
      // surrounding blanks included.
      s.folder = trimText(form.contentFolder);
      // The prediction takes the output folder as the tool gets it: the medium's as shown.
      s.predictionFolder = form.contentFolder;
      break;
    case PackagingOutput::MediumWork:
      s.folder = trimText(form.workFolder);
      s.predictionFolder = form.workFolder;
      break;
    case PackagingOutput::UserFolder:
      // The user's folder is resolved against the home folder, and the prediction uses the same
      // resolved path.
      s.folder = resolveUserFolder(form.userFolder, platform_.homeDir());
      s.predictionFolder = s.folder;
      break;
    case PackagingOutput::None:
      break;
  }
  // The key is read here, after the check, so a key found by check()'s recognition is the one
  // used.
  s.key = store_.GetUsbInfo_Key();
  s.nameExtensions = nameExtensions;
  s.bodyExtensions = bodyExtensions;
  s.streamExtensions = streamExtensions;
  s.failedText = store_.GetKorvex_Msg03();
  s.tooLongText = store_.GetKorvex_Msg07();
  s.missingText = store_.GetKorvex_Msg11();
  s.why = causeTexts(store_);
  return s;
}

}  // namespace kx
