/*
 * Reads and writes the masked information file of a playback medium and fills the store's medium
 * group from it. The key table is parsed from a text file into 36 bytes, and maskMediumBytes
 * applies it in both directions. getUsbInfomationKey unmasks the file, parseMediumContent splits
 * it into ids and fields, and storeMediumContent copies them or forgets the medium.
 * buildMediumFile lays out the same format in reverse.
 */
#include "packaging/MediumInfo.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include "config/GlobalInfo.h"
#include "util/TextRules.h"

namespace kx {

namespace {

const QString kInfoFile = QStringLiteral(".cfg/usbinformation");

}  // namespace

void forgetMedium(TGlobalInfo& s) {
  s.SetUsbInfo_Vid({});
  s.SetUsbInfo_Pid({});
  s.SetUsbInfo_Serial({});
  s.SetUsbInfo_Key({});
  s.SetUsbInfo_AdminPwd({});
  s.SetUsbInfo_UserPwd({});
  s.SetUsbInfo_UserDay({});
  s.SetUsbInfo_UserTime({});
  s.SetUsbInfo_Folder({});
  s.SetUsbInfo_Save({});
  s.SetUsbInfo_AdminMail({});
  s.SetUsbInfo_UserMail({});
  s.SetUsbHelp_Url({});
}

QString xorKeyFilePath(const QString& configDir) {
  return configDir.endsWith(QLatin1Char('/')) ? configDir + QStringLiteral("XorKey1.txt")
                                              : configDir + QStringLiteral("/XorKey1.txt");
}

XorKeyResult parseXorKeyText(const QString& text) {
  XorKeyResult r;
  QStringList values;
  static const QRegularExpression separators(QStringLiteral("[\\s,]+"));
  for (const QString& line : text.split(QLatin1Char('\n'))) {
    // Everything from the first "#" on is dropped, and a line without one is kept whole. For
    // example, "0x1F, 7 # note" yields 0x1F and 7.
    const QString data = line.left(line.indexOf(QLatin1Char('#')) < 0 ? line.size() : line.indexOf(QLatin1Char('#')));
    values << data.split(separators, Qt::SkipEmptyParts);
  }
  // The count is checked before any value is converted, so a wrong count is reported even when
  // values are also malformed.
  if (values.size() != int(r.key.size())) {
    r.error = QStringLiteral("The table must hold %1 values, found %2.").arg(r.key.size()).arg(values.size());
    return r;
  }
  for (int i = 0; i < values.size(); ++i) {
    bool ok = false;
    const QString& v = values.at(i);
    // A 0x prefix, in either case, reads hexadecimal, so "0xff" is 255; any other text is read as
    // decimal. The first value that is not a number or is above 255 stops parsing and is reported
    // with its 1-based position.
    const uint n =
        v.startsWith(QLatin1String("0x"), Qt::CaseInsensitive) ? v.mid(2).toUInt(&ok, 16) : v.toUInt(&ok, 10);
    if (!ok || n > 255) {
      r.error = QStringLiteral("Value %1 (\"%2\") is no byte value from 0 to 255.").arg(i + 1).arg(v);
      return r;
    }
    r.key[size_t(i)] = uint8_t(n);
  }
  r.ok = true;
  return r;
}

XorKeyResult readXorKeyFile(const QString& path) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) {
    XorKeyResult r;
    r.error =
        QStringLiteral("The medium key table cannot be read:\r\n") + path + QStringLiteral("\r\n") + f.errorString();
    return r;
  }
  XorKeyResult r = parseXorKeyText(QString::fromUtf8(f.readAll()));
  if (!r.ok)
    r.error = QStringLiteral("The medium key table is malformed:\r\n") + path + QStringLiteral("\r\n") + r.error;
  return r;
}

QByteArray maskMediumBytes(QByteArray bytes, const XorKey& key) {
  // The index wraps by the table length, so byte 36 reuses entry 0 and byte 37 entry 1. Applying
  // the same entry twice restores the byte.
  for (qsizetype i = 0; i < bytes.size(); ++i) bytes[i] = char(uint8_t(bytes.at(i)) ^ key[size_t(i) % key.size()]);
  return bytes;
}

QString mediumInfoPath(const QString& driveRoot) { return driveRoot + kInfoFile; }

QString getUsbDriver(const QStringList& driveRoots) {
  for (const QString& root : driveRoots)
    if (QFileInfo(mediumInfoPath(root)).isFile()) return root;
  return {};
}

QString mediumIdText(uint16_t id) { return QString::number(id, 16).toUpper().rightJustified(4, QLatin1Char('0')); }

MediumContent parseMediumContent(const QByteArray& unmasked) {
  MediumContent c;
  if (unmasked.size() < 4) return c;
  c.hasIds = true;
  const auto byteAt = [&](int i) { return uint16_t(uint8_t(unmasked.at(i))); };
  // The ids are little-endian: bytes 0x2B 0x1A give 0x1A2B, which is shown as 1A2B.
  c.vid = mediumIdText(uint16_t(byteAt(0) | (byteAt(1) << 8)));
  c.pid = mediumIdText(uint16_t(byteAt(2) | (byteAt(3) << 8)));
  QString text = QString::fromLatin1(unmasked.mid(4));
  // CR LF pairs become "|" so both separators split in one pass; a lone CR or LF stays inside a
  // field.
  text.replace(QStringLiteral("\r\n"), QStringLiteral("|"));
  c.fields = text.split(QLatin1Char('|'));
  return c;
}

bool storeMediumContent(const MediumContent& content, TGlobalInfo& s) {
  const QStringList& f = content.fields;
  // The size check keeps the at() calls for fields 0 to 5 in range, while value() yields empty
  // text for absent optional fields.
  if (!content.hasIds || f.size() < kRequiredMediumFields) {
    forgetMedium(s);
    return false;
  }
  s.SetUsbInfo_Vid(content.vid);
  s.SetUsbInfo_Pid(content.pid);
  s.SetUsbInfo_Serial(f.at(0));
  s.SetUsbInfo_Key(f.at(1));
  s.SetUsbInfo_AdminPwd(f.at(2));
  s.SetUsbInfo_UserPwd(f.at(3));
  s.SetUsbInfo_UserDay(f.at(4));
  s.SetUsbInfo_UserTime(f.at(5));
  s.SetUsbInfo_Folder(f.value(6));
  s.SetUsbInfo_Save(f.value(7));
  s.SetUsbInfo_AdminMail(f.value(8));
  s.SetUsbInfo_UserMail(f.value(9));
  s.SetUsbHelp_Url(f.value(10));
  return true;
}

MediumReadResult getUsbInfomationKey(TGlobalInfo& store, const XorKey& key) {
  const QString path = store.GetUsbInfoPath();
  if (!QFileInfo::exists(path)) {
    forgetMedium(store);
    return {};
  }
  QFile f(path);
  // An open or read failure returns ok false and leaves the store as it was, unlike a missing
  // file, which empties the group.
  if (!f.open(QIODevice::ReadOnly)) return {false, false, path + QStringLiteral("\r\n") + f.errorString()};
  const QByteArray bytes = f.readAll();
  if (f.error() != QFileDevice::NoError) return {false, false, path + QStringLiteral("\r\n") + f.errorString()};
  const bool complete = storeMediumContent(parseMediumContent(maskMediumBytes(bytes, key)), store);
  return {true, complete, {}};
}

QString mediumContentFolder(const QString& driveRoot, const QString& folderField) {
  QString folder = trimText(folderField);
  if (folder.isEmpty()) return {};
  folder.replace(QLatin1Char('\\'), QLatin1Char('/'));
  while (folder.startsWith(QLatin1Char('/'))) folder.remove(0, 1);
  return driveRoot + folder;
}

QString mediumIdentity(const TGlobalInfo& s) {
  return s.GetUsbInfo_Vid() + QLatin1Char('-') + s.GetUsbInfo_Pid() + QLatin1Char('-') + s.GetUsbInfo_Serial();
}

bool isValidMediumField(const QString& field) {
  for (QChar c : field)
    if (c.unicode() > 127 || c == QLatin1Char('\r') || c == QLatin1Char('\n') || c == QLatin1Char('|')) return false;
  return true;
}

QByteArray buildMediumFile(const MediumRecord& record, const XorKey& key) {
  QByteArray bytes;
  // The low byte is written first for each id, the order parseMediumContent reads back.
  bytes.append(char(record.vid & 0xFF)).append(char(record.vid >> 8));
  bytes.append(char(record.pid & 0xFF)).append(char(record.pid >> 8));
  bytes.append(record.fields.join(QStringLiteral("\r\n")).toLatin1());
  return maskMediumBytes(bytes, key);
}

}  // namespace kx
