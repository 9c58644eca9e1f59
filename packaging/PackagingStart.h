#pragma once

#include <QString>
#include <QStringList>
#include <optional>

#include "packaging/MediumRecognition.h"
#include "packaging/PackagingJob.h"

class TGlobalInfo;

namespace kx {

class Platform;

// The output choice of the packaging tab.
enum class PackagingOutput { None, MediumContent, MediumWork, UserFolder };

// The packaging tab's controls as a start reads them.
struct PackagingForm {
  PackagingOutput output = PackagingOutput::None;
  QString contentFolder;  // the medium's standard folder, as shown
  QString workFolder;     // the medium's "MyContent" folder, as shown
  QString userFolder;     // the user's folder, as typed
  bool autoDetection = true;
  QString inputText;  // the input list's lines
  QString logText;    // the log's lines
};

// The user's output folder before a run.
enum class UserFolderCheck {
  Blank,    // nothing typed
  Missing,  // the drive it is on is not there
  Ready,    // its drive is there (the folder itself need not exist)
};

// What the checks before a packaging run came to.
struct PackagingStartCheck {
  enum class Stop {
    None,               // the run may start (after the question, when there is one)
    UserFolderBlank,    // the user folder gets the focus
    UserFolderMissing,  // the user folder gets the focus, its text red, the caret at its end
    NoInputs,           // the input list is emptied and shown with the message
    NoTool,             // the message: no packaging tool on a medium
    NoMediumFolder,     // the chosen medium folder gets the focus, with the message
  };
  Stop stop = Stop::None;
  // The user folder was checked and its drive is there: its text takes its normal colour again.
  bool userFolderReady = false;
  // The log held only blanks and line breaks: it is emptied before the run's first line.
  bool clearLog = false;
  // The run recognised the medium first (no key was known); the tab shows what it came to.
  std::optional<MediumRecognitionResult> recognition;
  // The packaging tool found by this start's search (empty: none); unset when no search ran.
  std::optional<QString> toolPath;
  QString message;   // the message box of the stop
  QString question;  // asked before the run (automatic detection off); empty: none
};

// The start of a packaging run: the checks of the output folder and the input list, the
// packaging tool found on the medium, and the settings every file is handed over with.
class PackagingStart {
 public:
  PackagingStart(TGlobalInfo& store, const Platform& platform, QString configDir);

  PackagingStartCheck check(const PackagingForm& form);
  // Only the drive of the user's folder is tested: a folder on a stick that is not plugged in
  // would otherwise be made on the system disk under the stick's mount point.
  UserFolderCheck checkUserFolder(const QString& typed) const;
  // The settings of the run with the tool found by check(), taken once the user has agreed.
  PackagingRunSettings settings(const PackagingForm& form, const QString& toolPath, const QStringList& nameExtensions,
                                const QStringList& bodyExtensions, const QStringList& streamExtensions) const;

 private:
  TGlobalInfo& store_;
  const Platform& platform_;
  QString configDir_;
};

}  // namespace kx
