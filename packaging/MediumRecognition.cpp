/*
 * Decides whether the plugged-in playback medium is recognised and keeps the store in step with
 * it. recognise sets the info path, reads the key table from the config directory, then reads the
 * file through getUsbInfomationKey. Every failing step goes through forgotten, which empties the
 * medium group before building the result. byButton and drivesChanged first choose a drive; they
 * differ in the message given and in whether they act at all.
 */
#include "packaging/MediumRecognition.h"

#include <QFileInfo>

#include "config/GlobalInfo.h"
#include "packaging/MediumInfo.h"

namespace kx {

MediumRecognition::MediumRecognition(TGlobalInfo& store, QString configDir)
    : store_(store), configDir_(std::move(configDir)) {}

QString MediumRecognition::mediumDrive(const QStringList& removableDrives) { return getUsbDriver(removableDrives); }

MediumRecognitionResult MediumRecognition::forgotten(MediumState state, const QString& message) {
  forgetMedium(store_);
  MediumRecognitionResult r;
  r.state = state;
  r.message = message;
  return r;
}

MediumRecognitionResult MediumRecognition::forget() { return forgotten(MediumState::Incomplete); }

MediumRecognitionResult MediumRecognition::recognise(const QString& drive) {
  // The path is set before the existence check because getUsbInfomationKey reads whatever file
  // UsbInfoPath names.
  store_.SetUsbInfoPath(mediumInfoPath(drive));
  // Whatever does not read the whole file leaves nothing of an earlier medium: its identity,
  // key and folders would describe a stick that is not the one plugged in.
  if (!QFileInfo::exists(store_.GetUsbInfoPath())) return forgotten(MediumState::Incomplete);
  const XorKeyResult table = readXorKeyFile(xorKeyFilePath(configDir_));
  if (!table.ok) return forgotten(MediumState::Reported, table.error);
  const MediumReadResult read = getUsbInfomationKey(store_, table.key);
  if (!read.ok) return forgotten(MediumState::Reported, read.error);
  if (!read.complete) return forgotten(MediumState::Incomplete);
  MediumRecognitionResult r;
  r.state = MediumState::Recognised;
  r.contentFolder = mediumContentFolder(drive, store_.GetUsbInfo_Folder());
  // The work folder is always MyContent under the drive root, whatever the file's fields say.
  r.workFolder = drive + QStringLiteral("MyContent");
  r.identity = mediumIdentity(store_);
  return r;
}

MediumRecognitionResult MediumRecognition::byButton(const QStringList& removableDrives) {
  const QString drive = mediumDrive(removableDrives);
  if (drive.isEmpty()) return forgotten(MediumState::Incomplete, store_.GetKorvex_Msg02());
  MediumRecognitionResult r = recognise(drive);
  // Only Incomplete gets Msg02; a Reported result keeps its own reason.
  if (r.state == MediumState::Incomplete) r.message = store_.GetKorvex_Msg02();
  return r;
}

std::optional<MediumRecognitionResult> MediumRecognition::drivesChanged(const QStringList& removableDrives,
                                                                        bool tabShown, bool autoDetection) {
  if (!tabShown || !autoDetection) return std::nullopt;
  const QString drive = mediumDrive(removableDrives);
  return drive.isEmpty() ? forget() : recognise(drive);
}

}  // namespace kx
