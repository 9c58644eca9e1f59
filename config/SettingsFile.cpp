#include "config/SettingsFile.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include "config/GlobalInfo.h"
#include "config/KeyLineReader.h"
#include "util/TextRules.h"

namespace kx {

QString settingsFilePath(const QString& programDir) {
  return programDir + QStringLiteral("ConvertConfig/KorvexSet.cfg");
}

ReadResult getConvSetInfo(const QString& path, TGlobalInfo& store) {
  return readKeysIntoStore(path, TGlobalInfo::settingsKeys(), store);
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
  if (trimText(store.GetUsb_Key_Protection_Flg()).toUpper() == on) {
    s.autoDetection = true;
    s.tvStreamEnabled = true;
    s.tvStreamChecked = trimText(store.GetStream_Protection_Flg()).toUpper() == on;
  } else {
    s.autoDetection = false;
    s.tvStreamEnabled = false;
    s.tvStreamChecked = false;
  }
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

QString buildSettingsText(const QStringList& oldLines, const PackagingControls& c) {
  const QString crlf = QStringLiteral("\r\n");
  const QString usbKey = QStringLiteral("Usb_Key_Protection_Flg");
  const QString streamKey = QStringLiteral("Stream_Protection_Flg");
  const QString typeKey = QStringLiteral("SavePath_Type");
  const QString valueKey = QStringLiteral("SavePath_Value");
  auto onOff = [](bool b) { return b ? QStringLiteral("ON") : QStringLiteral("OFF"); };
  QString t;
  for (const QString& line : oldLines) {
    const QString probe = line.toLower();
    if (probe.startsWith(usbKey.toLower())) {
      t += usbKey + QStringLiteral("=") + onOff(c.autoDetection) + crlf;
    } else if (probe.startsWith(streamKey.toLower())) {
      t += streamKey + QStringLiteral("=") + onOff(c.tvStream) + crlf;
    } else if (probe.startsWith(typeKey.toLower())) {
      if (c.savePathType >= 1 && c.savePathType <= 3) {
        t += typeKey + QStringLiteral("=") + QString::number(c.savePathType) + crlf;
        t += valueKey + QStringLiteral("=") + (c.savePathType == 3 ? c.userFolder : QString()) + crlf;
      }
    } else if (probe.startsWith(valueKey.toLower())) {
      // Written again right after SavePath_Type.
    } else {
      t += line + crlf;
    }
  }
  return t;
}

SaveResult saveSettingsFile(const QString& path, const PackagingControls& c) {
  SaveResult r;
  if (!QFileInfo::exists(path)) return r;
  // A read-only settings file is rewritten and stays writable afterwards.
  QFile::setPermissions(path, QFile::permissions(path) | QFileDevice::WriteOwner);
  const TextLines old = readTextLines(path);
  if (!old.ok) return {false, false, old.error};
  const QByteArray bytes = QByteArray("\xEF\xBB\xBF") + buildSettingsText(old.lines, c).toUtf8();
  QSaveFile out(path);
  if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size() || !out.commit())
    return {false, false, path + QStringLiteral("\n") + out.errorString()};
  r.written = true;
  return r;
}

}  // namespace kx
