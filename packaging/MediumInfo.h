#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>

class TGlobalInfo;

namespace kx {

// XorKey1: the table that masks the medium information file, read from a shipped text file
// so a deployment can match the table its media were masked with.
using XorKey = std::array<uint8_t, 36>;

struct XorKeyResult {
  bool ok = false;
  XorKey key{};
  QString error;  // the path and the reason when not ok
};

// ConvertConfig/XorKey1.txt
QString xorKeyFilePath(const QString& configDir);
// Exactly 36 values 0 to 255, decimal or 0x-hexadecimal, separated by blanks or commas;
// "#" starts a comment that runs to the end of its line.
XorKeyResult parseXorKeyText(const QString& text);
XorKeyResult readXorKeyFile(const QString& path);

// Byte i combined by exclusive-or with entry i mod 36; the same call masks and unmasks.
QByteArray maskMediumBytes(QByteArray bytes, const XorKey& key);

// The medium information file of a drive root: root + ".cfg/usbinformation".
QString mediumInfoPath(const QString& driveRoot);

// getUsbDriver over the removable drive roots in scan order: the first whose root holds
// the information file, or the empty text.
QString getUsbDriver(const QStringList& driveRoots);

// An id as four upper-case hexadecimal digits: 0x1A2B -> 1A2B, 0x0A -> 000A.
QString mediumIdText(uint16_t id);

// The unmasked file taken apart: the ids (when the file has four bytes) and the text fields.
struct MediumContent {
  bool hasIds = false;
  QString vid;
  QString pid;
  QStringList fields;
};
// The text after the ids is read byte for byte (bytes above 127 as Latin-1), every CR LF and
// every "|" separates, empty fields count. A file shorter than four bytes has no ids and no text.
MediumContent parseMediumContent(const QByteArray& unmasked);

// The six fields every information file must hold: Serial to UserTime.
constexpr int kRequiredMediumFields = 6;

// Empties the medium group of the store (ids, serial, key and every other field; the path of
// the information file stays), so nothing of an earlier medium remains.
void forgetMedium(TGlobalInfo& store);

// The store's medium group filled from one file's content; the optional fields 7 to 11 that
// the file lacks become empty. A content without ids or with fewer than six fields fills
// nothing and empties the whole group, so the store never mixes two media. True when the
// content was complete.
bool storeMediumContent(const MediumContent& content, TGlobalInfo& store);

struct MediumReadResult {
  bool ok = true;
  bool complete = false;  // all six required fields were read
  QString error;
};
// getUsbInfomationKey: reads the file named by UsbInfoPath into the store. A missing file or
// one with fewer than six fields empties the medium group; a file that exists but cannot be
// read changes nothing and reports the path and the system's reason.
MediumReadResult getUsbInfomationKey(TGlobalInfo& store, const XorKey& key);

// The medium's standard content folder: the drive root and the trimmed folder field, empty
// when the field is blank. Backslashes of media prepared on Windows become "/".
QString mediumContentFolder(const QString& driveRoot, const QString& folderField);
// The identity shown on the tab: Vid-Pid-Serial.
QString mediumIdentity(const TGlobalInfo& store);

// One information file to write: the ids and the text fields in their order (Serial, Key,
// AdminPwd, UserPwd, UserDay, UserTime, Folder, Save, AdminMail, UserMail, HelpUrl).
struct MediumRecord {
  uint16_t vid = 0;
  uint16_t pid = 0;
  QStringList fields;
};
// A field may hold 7-bit ASCII other than CR, LF and "|".
bool isValidMediumField(const QString& field);
// The masked file: ids little-endian, then the fields joined by CR LF.
QByteArray buildMediumFile(const MediumRecord& record, const XorKey& key);

}  // namespace kx
