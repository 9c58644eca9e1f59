/*
 * Reads KorvexSet.cfg into the TGlobalInfo store, turns the store's raw values into
 * PackagingSettings, and writes the packaging tab's controls back. The writer keeps the old file's
 * lines in their order and replaces only the lines of the keys it manages. saveSettingsFile puts a
 * UTF-8 byte-order mark before the result and replaces the file through writeFileSafely.
 */
#include "config/SettingsFile.h"

#include <QFile>
#include <QFileInfo>

#include "config/GlobalInfo.h"
#include "config/KeyLineReader.h"
#include "platform/SafeFile.h"
#include "util/TextRules.h"

namespace kx {

QString settingsFilePath(const QString& programDir) {
  return programDir + QStringLiteral("ConvertConfig/KorvexSet.cfg");
}

ReadResult getConvSetInfo(const QString& path, TGlobalInfo& store) {
  return readKeysIntoStore(path, TGlobalInfo::settingsKeys(), store);
}

// A number of 1 or more wins, capped at 64: "8" gives 8 and "100" gives 64. Anything else (0, a
// negative number, "AUTO" or blank) uses the usable cores clamped to 1..4, so 12 cores give 4 and
// 0 cores give 1.
int filesAtOnce(const QString& value, int usableCores) {
  bool number = false;
  const int n = trimText(value).toInt(&number);
  // More files than that only make each of them slower.
  if (number && n >= 1) return qMin(n, 64);
  return qBound(1, usableCores, 4);
}

QStringList extensionList(const QString& value) {
  if (trimText(value).isEmpty()) return {};
  return splitBarList(value, false);
}

PackagingSettings settingsFromStore(const TGlobalInfo& store) {
  PackagingSettings s;
  s.nameExtensions = extensionList(store.GetEncryption_name_extension());
  s.bodyExtensions = extensionList(store.GetEncryption_body_extension());
  s.streamExtensions = extensionList(store.GetStream_extension());
  const QString on = QStringLiteral("ON");
  // Only ON, trimmed and in any letter case, turns auto detection on. The stream box can be
  // checked only while auto detection is on; any other value clears all three flags.
  if (trimText(store.GetUsb_Key_Protection_Flg()).toUpper() == on) {
    s.autoDetection = true;
    s.tvStreamEnabled = true;
    s.tvStreamChecked = trimText(store.GetStream_Protection_Flg()).toUpper() == on;
  } else {
    s.autoDetection = false;
    s.tvStreamEnabled = false;
    s.tvStreamChecked = false;
  }
  // Only type 3 carries the user folder. An unknown or blank type falls back to 1, the standard
  // folder.
  const QString type = trimText(store.GetSavePath_Type());
  if (type == QLatin1String("2")) {
    s.savePathType = 2;
  } else if (type == QLatin1String("3")) {
    s.savePathType = 3;
    s.userFolder = store.GetSavePath_Value();
  } else {
    s.savePathType = 1;
  }
  return s;
}

QStringList addFilesFolderKeys() {
  return {QStringLiteral("AddFiles_Folder_Media"), QStringLiteral("AddFiles_Folder_Pdf"),
          QStringLiteral("AddFiles_Folder_Packaging")};
}

QByteArray buildSettingsBytes(const QList<QByteArray>& oldLines, const PackagingControls& c) {
  const QByteArray crlf = "\r\n";
  const QString usbKey = QStringLiteral("Usb_Key_Protection_Flg");
  const QString streamKey = QStringLiteral("Stream_Protection_Flg");
  const QString typeKey = QStringLiteral("SavePath_Type");
  const QString valueKey = QStringLiteral("SavePath_Value");
  auto onOff = [](bool b) { return b ? QStringLiteral("ON") : QStringLiteral("OFF"); };
  auto entry = [&](const QString& key, const QString& value) -> QByteArray {
    return (key + QLatin1Char('=') + value).toUtf8() + crlf;
  };
  const QStringList folderKeys = addFilesFolderKeys();
  bool folderWritten[3] = {false, false, false};
  QByteArray t;
  // Keys are matched on the start of the lowercased line, so a key written in any letter case is
  // replaced under its usual spelling.
  for (const QByteArray& line : oldLines) {
    const QString probe = QString::fromUtf8(line).toLower();
    int folder = -1;
    for (int i = 0; i < 3 && folder < 0; ++i)
      if (probe.startsWith(folderKeys[i].toLower())) folder = i;
    if (folder >= 0) {
      // A folder key seen twice keeps only its first line, rewritten with the current folder;
      // later duplicates are dropped.
      if (!folderWritten[folder]) t += entry(folderKeys[folder], c.addFilesFolders[folder]);
      folderWritten[folder] = true;
    } else if (probe.startsWith(usbKey.toLower())) {
      t += entry(usbKey, onOff(c.autoDetection));
    } else if (probe.startsWith(streamKey.toLower())) {
      t += entry(streamKey, onOff(c.tvStream));
    } else if (probe.startsWith(typeKey.toLower())) {
      // A type outside 1..3 (0 when no radio button is checked) leaves both SavePath lines out of
      // the new file.
      if (c.savePathType >= 1 && c.savePathType <= 3) {
        t += entry(typeKey, QString::number(c.savePathType));
        t += entry(valueKey, c.savePathType == 3 ? c.userFolder : QString());
      }
    } else if (probe.startsWith(valueKey.toLower())) {
      // Written again right after SavePath_Type.
    } else {
      t += line + crlf;
    }
  }
  // A file from before these keys learns them once there is a folder to remember.
  for (int i = 0; i < 3; ++i)
    if (!folderWritten[i] && !c.addFilesFolders[i].isEmpty()) t += entry(folderKeys[i], c.addFilesFolders[i]);
  return t;
}

SaveResult saveSettingsFile(const QString& path, const PackagingControls& c) {
  SaveResult r;
  // A missing file stays missing: written stays false and ok stays true, so the caller sees no
  // error.
  if (!QFileInfo::exists(path)) return r;
  // A read-only settings file is rewritten and stays writable afterwards.
  QFile::setPermissions(path, QFile::permissions(path) | QFileDevice::WriteOwner);
  const RawTextLines old = readRawTextLines(path);
  if (!old.ok) return {false, false, old.error};
  // buildSettingsBytes leaves out the byte-order mark, so it is put back here in front of the new
  // bytes.
  const WriteResult w = writeFileSafely(path, QByteArray("\xEF\xBB\xBF") + buildSettingsBytes(old.lines, c));
  if (!w.ok) return {false, false, w.message()};
  r.written = true;
  return r;
}

}  // namespace kx
