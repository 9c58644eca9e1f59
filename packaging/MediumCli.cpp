/*
 * Implements the korvex-medium command line, which shows or writes a medium's info file.
 * runMediumCommand takes the command and DIR, reads the option pairs after them, loads the key
 * table and passes that key to show or write. show unmasks and parses the file and prints the ids
 * and fields, hiding secret values. write checks the ids and fields, builds the masked bytes and
 * saves them atomically. Exit code 2 means bad arguments, 1 a file or table failure and 0 success.
 */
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
  const char* metavar;
  const char* label;
  // Secret values print as "***" in show, but only when they are not empty.
  bool secret;
};
constexpr FieldSpec kFields[] = {
    {"--serial", "S", "Serial", false},        {"--key", "K", "Key", true},
    {"--admin-pwd", "P", "AdminPwd", true},    {"--user-pwd", "P", "UserPwd", true},
    {"--user-day", "D", "UserDay", false},     {"--user-time", "T", "UserTime", false},
    {"--folder", "F", "Folder", false},        {"--save", "S", "Save", false},
    {"--admin-mail", "M", "AdminMail", false}, {"--user-mail", "M", "UserMail", false},
    {"--help-url", "U", "HelpUrl", false},
};
// usage, show and write all share this count, so the required options, the "unrecognised" warning
// and the write check cannot drift apart.
constexpr int kRequiredFields = kRequiredMediumFields;

void usage(QTextStream& err) {
  // Made from the field table, so the usage shows as required exactly what write requires.
  QStringList words{QStringLiteral("--vid HEX"), QStringLiteral("--pid HEX")};
  for (int i = 0; i < int(std::size(kFields)); ++i) {
    const QString word = QLatin1String(kFields[i].option) + QLatin1Char(' ') + QLatin1String(kFields[i].metavar);
    // Optional fields are bracketed, so "--folder F" prints as "[--folder F]".
    words << (i < kRequiredFields ? word : QLatin1Char('[') + word + QLatin1Char(']'));
  }
  words << QStringLiteral("[--table FILE]");
  err << "usage: korvex-medium show DIR [--table FILE]\n"
         "       korvex-medium write DIR";
  int column = 31;
  for (const QString& word : words) {
    // Wraps before a word would pass column 100 and indents the next line by 12 spaces: at column
    // 95, a 6-character word gives 95+1+6=102, so it moves down.
    if (column + 1 + word.size() > 100) {
      err << "\n            ";
      column = 12;
    }
    err << ' ' << word;
    column += 1 + int(word.size());
  }
  err << "\n";
}

// Takes one to four hex digits, so "1F" gives 31 and "00FF" gives 255, while "000FF" fails the
// length check even though its value fits.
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
  // Below the required count no field is trusted, so each label below prints empty.
  if (c.fields.size() < kRequiredFields) out << "Fewer than six fields: Korvex does not recognise this medium.\n";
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
  // The field count never drops below the required fields, and it grows to the last optional
  // option given.
  int count = kRequiredFields;
  for (int i = 0; i < int(std::size(kFields)); ++i) {
    const QString option = QLatin1String(kFields[i].option);
    if (i < kRequiredFields && !options.contains(option)) {
      err << option << " is required.\n";
      return 2;
    }
    if (options.contains(option)) count = std::max(count, i + 1);
  }
  // Options left out before the last one given become empty strings: with only --help-url added,
  // the fields between it and the required ones are empty.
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
  // QSaveFile replaces the file only on commit, so a failed write leaves the old file in place.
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
  // Options come as name/value pairs after the command and DIR, and a repeated name keeps its last
  // value.
  for (int i = 2; i < args.size(); i += 2) {
    const QString& name = args.at(i);
    const bool known = name == QLatin1String("--vid") || name == QLatin1String("--pid") ||
                       name == QLatin1String("--table") ||
                       std::any_of(std::begin(kFields), std::end(kFields),
                                   [&](const FieldSpec& f) { return name == QLatin1String(f.option); });
    // A name in the last position has no value and is rejected like an unknown name.
    if (!known || i + 1 >= args.size()) {
      err << "Unknown option or missing value: " << name << "\n";
      usage(err);
      return 2;
    }
    options.insert(name, args.at(i + 1));
  }
  // --table overrides the default key table for both commands; show ignores the field options.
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
