#pragma once

#include <QString>
#include <QStringList>
#include <optional>

class TGlobalInfo;

namespace kx {

// How a recognition of the playback medium ended.
enum class MediumState {
  // All six fields were read: the store, the folders and the identity describe the medium.
  Recognised,
  // No medium, no information file, or fewer than six fields: the medium is forgotten.
  Incomplete,
  // The key table or the information file could not be read: forgotten, and the message says why.
  Reported,
};

// What a recognition leaves for the tab to show: the two medium folders, the identity label
// (all empty once the medium is forgotten) and a message box (empty: none).
struct MediumRecognitionResult {
  MediumState state = MediumState::Incomplete;
  QString contentFolder;
  QString workFolder;
  QString identity;
  QString message;
  bool recognised() const { return state == MediumState::Recognised; }
};

// Recognising the playback medium: the information file read into the store with the key
// table of the program's configuration, the medium's folders and its identity.
class MediumRecognition {
 public:
  MediumRecognition(TGlobalInfo& store, QString configDir);

  // getUsbDriver over the removable drive roots: the medium's drive, or empty.
  static QString mediumDrive(const QStringList& removableDrives);

  // Recognition on a found drive. Anything short of all six fields forgets the medium, so that
  // nothing of a stick that is not the one plugged in stays; a file or key table that cannot be
  // read is Reported with the reason.
  MediumRecognitionResult recognise(const QString& drive);
  // Empties the medium's values in the store; nothing of it is shown.
  MediumRecognitionResult forget();
  // The recognition button: no medium, or a medium short of its fields, is told as not
  // recognised.
  MediumRecognitionResult byButton(const QStringList& removableDrives);
  // The mounted drives changed: with the tab shown and automatic detection on, the medium is
  // recognised as the button does it, or forgotten when none is left, without a "not
  // recognised" message (a stick without a medium, or one pulled out, is no mistake of the
  // user's). nullopt: the medium is left to the button.
  std::optional<MediumRecognitionResult> drivesChanged(const QStringList& removableDrives, bool tabShown,
                                                       bool autoDetection);

 private:
  MediumRecognitionResult forgotten(MediumState state, const QString& message = {});

  TGlobalInfo& store_;
  QString configDir_;
};

}  // namespace kx
