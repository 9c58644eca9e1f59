#include "packaging/MediumCli.h"

#include <QDir>
#include <QFile>
#include <QMap>
#include <QSaveFile>
#include <QTextStream>

#include "packaging/MediumInfo.h"

namespace kx {

namespace {

// The text fields in file order, with their option names; the first six are required.
struct FieldSpec {
  const char* option;
  const char* label;
  bool secret;
};
constexpr FieldSpec kFields[] = {
    {"--serial", "Serial", false},      {"--key", "Key", true},           {"--admin-pwd", "AdminPwd", true},
    {"--user-pwd", "UserPwd", true},    {"--user-day", "UserDay", false}, {"--user-time", "UserTime", false},
    {"--folder", "Folder", false},      {"--save", "Save", false},        {"--admin-mail", "AdminMail", false},
    {"--user-mail", "UserMail", false}, {"--help-url", "HelpUrl", false},
};
constexpr int kRequiredFields = 6;

void usage(QTextStream& err) {
  err << "usage: korvex-medium show DIR [--table FILE]\n"
         "       korvex-medium write DIR --vid HEX --pid HEX --serial S --key K [--admin-pwd P]\n"
         "             [--user-pwd P] [--user-day D] [--user-time T] [--folder F] [--save S]\n"
         "             [--admin-mail M] [--user-mail M] [--help-url U] [--table FILE]\n";
}

bool parseId(const QString& text, uint16_t* id) {
  bool ok = false;
  const uint v = text.toUInt(&ok, 16);
  if (!ok || v > 0xFFFF || text.isEmpty() || text.size() > 4) return false;
  *id = uint16_t(v);
  return true;
}

int show(const QString& dir, const XorKey& key, QTextStream& out, QTextStream& err) {
  const QString path = mediumInfoPath(QDir(dir).absolutePath() + QLatin1Char('/'));
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) {
    err << path << ": " << f.errorString() << "\n";
    return 1;
  }
  const MediumContent c = parseMediumContent(maskMediumBytes(f.readAll(), key));
  out << "File: " << path << "\n";
  if (!c.hasIds) {
    out << "The file is shorter than four bytes: no ids, no fields.\n";
    return 1;
  }
  out << "Vid: " << c.vid << "\n"
      << "Pid: " << c.pid << "\n"
      << "Fields: " << c.fields.size() << "\n";
  if (c.fields.size() < kRequiredFields) out << "Fewer than six fields: Korvex reads no key from this file.\n";
  for (int i = 0; i < int(std::size(kFields)); ++i) {
    const QString value = c.fields.size() >= kRequiredFields ? c.fields.value(i) : QString();
    out << kFields[i].label << ": " << (kFields[i].secret && !value.isEmpty() ? QStringLiteral("***") : value) << "\n";
  }
  return 0;
}

int write(const QString& dir, const QMap<QString, QString>& options, const XorKey& key, QTextStream& out,
          QTextStream& err) {
  MediumRecord record;
  if (!parseId(options.value(QStringLiteral("--vid")), &record.vid) ||
      !parseId(options.value(QStringLiteral("--pid")), &record.pid)) {
    err << "--vid and --pid take one to four hexadecimal digits.\n";
    return 2;
  }
  int count = kRequiredFields;
  for (int i = 0; i < int(std::size(kFields)); ++i) {
    const QString option = QLatin1String(kFields[i].option);
    if (i < kRequiredFields && !options.contains(option)) {
      err << option << " is required.\n";
      return 2;
    }
    if (options.contains(option)) count = std::max(count, i + 1);
  }
  for (int i = 0; i < count; ++i) record.fields << options.value(QLatin1String(kFields[i].option));
  for (const QString& field : record.fields) {
    if (!isValidMediumField(field)) {
      err << "Values may hold 7-bit ASCII without line breaks and \"|\": " << field << "\n";
      return 2;
    }
  }
  const QString root = QDir(dir).absolutePath() + QLatin1Char('/');
  if (!QDir(root).exists()) {
    err << root << ": no such folder\n";
    return 1;
  }
  const QString path = mediumInfoPath(root);
  QDir().mkpath(QDir(root).filePath(QStringLiteral(".cfg")));
  QSaveFile f(path);
  const QByteArray bytes = buildMediumFile(record, key);
  if (!f.open(QIODevice::WriteOnly | QIODevice::Unbuffered) || f.write(bytes) != bytes.size() || !f.commit()) {
    err << path << ": " << f.errorString() << "\n";
    return 1;
  }
  out << "Written: " << path << " (" << count << " fields)\n";
  return 0;
}

}  // namespace

int runMediumCommand(const QStringList& args, const QString& defaultTable, QTextStream& out, QTextStream& err) {
  if (args.size() < 2 || (args.at(0) != QLatin1String("show") && args.at(0) != QLatin1String("write"))) {
    usage(err);
    return 2;
  }
  QMap<QString, QString> options;
  for (int i = 2; i < args.size(); i += 2) {
    const QString& name = args.at(i);
    const bool known = name == QLatin1String("--vid") || name == QLatin1String("--pid") ||
                       name == QLatin1String("--table") ||
                       std::any_of(std::begin(kFields), std::end(kFields),
                                   [&](const FieldSpec& f) { return name == QLatin1String(f.option); });
    if (!known || i + 1 >= args.size()) {
      err << "Unknown option or missing value: " << name << "\n";
      usage(err);
      return 2;
    }
    options.insert(name, args.at(i + 1));
  }
  const QString tablePath = options.value(QStringLiteral("--table"), defaultTable);
  const XorKeyResult table = readXorKeyFile(tablePath);
  if (!table.ok) {
    err << table.error << "\n";
    return 1;
  }
  if (args.at(0) == QLatin1String("show")) return show(args.at(1), table.key, out, err);
  return write(args.at(1), options, table.key, out, err);
}

}  // namespace kx
