/*
 * Turns the command-line arguments of korvex-cli into an Options value, and supplies the help and
 * version texts. parseArguments reads the first positional word as the command with commandNamed,
 * then checks every option given against that command's list from optionsOf. It then checks each
 * value's range and each command's rules, and stops at the first failure with o.error set. File
 * and folder arguments are kept as the raw bytes the system passed (matched through bytesOf) and
 * made absolute against currentDir. helpText fills in the window's section titles from the
 * language texts through words, falling back to built-in English.
 */
#include "cli/CliOptions.h"

#include <QCommandLineParser>
#include <QDir>
#include <QFile>

#include "config/GlobalInfo.h"
#include "util/TextRules.h"

namespace kx::cli {

namespace {

// The options each command takes, besides --help and --version.
const QStringList& optionsOf(Command command) {
  // Returned for Command::None or any command with no list, so every option given with it is
  // rejected later.
  static const QStringList none;
  static const QStringList types{QStringLiteral("json")};
  static const QStringList convert{QStringLiteral("json"), QStringLiteral("type"), QStringLiteral("out"),
                                   QStringLiteral("at-once")};
  // The pdf command takes no --pdf; that flag only selects PDF mode under watch.
  static const QStringList pdf{QStringLiteral("json"),         QStringLiteral("png"), QStringLiteral("jpeg"),
                               QStringLiteral("dpi"),          QStringLiteral("out"), QStringLiteral("at-once"),
                               QStringLiteral("with-pdf-name")};
  static const QStringList watch{
      QStringLiteral("json"),       QStringLiteral("type"),    QStringLiteral("out"),
      QStringLiteral("at-once"),    QStringLiteral("pdf"),     QStringLiteral("png"),
      QStringLiteral("jpeg"),       QStringLiteral("dpi"),     QStringLiteral("with-pdf-name"),
      QStringLiteral("subfolders"), QStringLiteral("existing")};
  switch (command) {
    case Command::Types:
      return types;
    case Command::Convert:
      return convert;
    case Command::Pdf:
      return pdf;
    case Command::Watch:
      return watch;
    default:
      return none;
  }
}

// The match is exact and case-sensitive: "Types" or "TYPES" gives Command::None.
Command commandNamed(const QString& name) {
  if (name == QLatin1String("types")) return Command::Types;
  if (name == QLatin1String("convert")) return Command::Convert;
  if (name == QLatin1String("pdf")) return Command::Pdf;
  if (name == QLatin1String("watch")) return Command::Watch;
  return Command::None;
}

// A whole number from `lowest` to `highest`; false when the text is none.
bool numberIn(const QString& text, int lowest, int highest, int* value) {
  // toInt fails on empty text, fractions such as "3.5" or trailing words, and then *value is left
  // as it was.
  bool ok = false;
  const int n = text.toInt(&ok);
  if (!ok || n < lowest || n > highest) return false;
  *value = n;
  return true;
}

// The argument as the system gave it: a name that is not valid text keeps its bytes.
QByteArray bytesOf(const QString& argument, const QList<QByteArray>& bytes) {
  // The first raw argument whose decoded form equals the parsed text wins, so a name that does not
  // decode cleanly still reaches the file system with its original bytes.
  for (const QByteArray& b : bytes)
    if (QFile::decodeName(b) == argument) return b;
  // With no matching raw argument (for example an empty bytes list), the text is re-encoded in the
  // local file-name encoding.
  return QFile::encodeName(argument);
}

// The window's words for a text when the language file has them, else the English ones.
QString words(const TGlobalInfo* texts, QString (TGlobalInfo::*get)() const, const QString& builtIn) {
  return trimText(textOr(texts, get, builtIn));
}

}  // namespace

// Only one error is ever reported; the checks run in a fixed order, so a later problem is hidden
// until the earlier one is gone.
Options parseArguments(const QStringList& arguments, const QList<QByteArray>& bytes, const QString& currentDir) {
  Options o;
  QCommandLineParser parser;
  parser.addOptions({
      {{QStringLiteral("h"), QStringLiteral("help")}, QString()},
      {{QStringLiteral("v"), QStringLiteral("version")}, QString()},
      {QStringLiteral("json"), QString()},
      {QStringLiteral("type"), QString(), QStringLiteral("NAME")},
      {QStringLiteral("out"), QString(), QStringLiteral("DIR")},
      {QStringLiteral("at-once"), QString(), QStringLiteral("N")},
      {QStringLiteral("png"), QString()},
      {QStringLiteral("jpeg"), QString()},
      {QStringLiteral("dpi"), QString(), QStringLiteral("N")},
      {QStringLiteral("with-pdf-name"), QString()},
      {QStringLiteral("pdf"), QString()},
      {QStringLiteral("subfolders"), QString()},
      {QStringLiteral("existing"), QString()},
  });
  if (!parser.parse(arguments)) {
    o.error = parser.errorText();
    return o;
  }
  o.help = parser.isSet(QStringLiteral("help"));
  o.version = parser.isSet(QStringLiteral("version"));
  QStringList positional = parser.positionalArguments();
  if (!positional.isEmpty()) {
    // takeFirst removes the command word, so positional then holds only the files and folders.
    o.command = commandNamed(positional.takeFirst());
    if (o.command == Command::None) {
      // positional has already lost the word, so the message reads it back from the parser.
      o.error = QStringLiteral("Unknown command: %1").arg(parser.positionalArguments().constFirst());
      return o;
    }
  }
  // Help and version skip every later check, including the option lists, so "convert --help --png"
  // still shows help. An unknown command word above still wins over them.
  if (o.help || o.version) return o;
  if (o.command == Command::None) {
    o.error = QStringLiteral("No command given (types, convert, pdf or watch)");
    return o;
  }
  // The -h and -v short names never get here because help and version returned above, so only long
  // names are compared with the lists.
  for (const QString& name : parser.optionNames()) {
    if (!optionsOf(o.command).contains(name)) {
      o.error = QStringLiteral("%1 takes no --%2").arg(parser.positionalArguments().constFirst(), name);
      return o;
    }
  }
  o.json = parser.isSet(QStringLiteral("json"));
  o.type = trimText(parser.value(QStringLiteral("type")));
  o.withPdfName = parser.isSet(QStringLiteral("with-pdf-name"));
  if (parser.isSet(QStringLiteral("png")) && parser.isSet(QStringLiteral("jpeg"))) {
    o.error = QStringLiteral("--png and --jpeg cannot be given together");
    return o;
  }
  if (parser.isSet(QStringLiteral("jpeg"))) o.image = PdfImageType::Jpeg;
  // For example, "--at-once 0" or "--at-once 65" fails, while "--at-once 8" stores 8 in o.atOnce.
  if (parser.isSet(QStringLiteral("at-once")) && !numberIn(parser.value(QStringLiteral("at-once")), 1, 64, &o.atOnce)) {
    o.error = QStringLiteral("--at-once takes a number from 1 to 64");
    return o;
  }
  // The range starts at 0 so that "--dpi 0" passes; the message explains 0 separately.
  if (parser.isSet(QStringLiteral("dpi")) && !numberIn(parser.value(QStringLiteral("dpi")), 0, 2400, &o.dpi)) {
    o.error = QStringLiteral("--dpi takes a number from 1 to 2400, or 0 for the renderer's own");
    return o;
  }
  if (parser.isSet(QStringLiteral("out"))) {
    const QString out = parser.value(QStringLiteral("out"));
    // A value of only spaces counts as no folder, but a value that is not blank is used untrimmed.
    if (trimText(out).isEmpty()) {
      o.error = QStringLiteral("--out names no folder");
      return o;
    }
    // A relative --out is resolved against currentDir, not the process's own directory. For
    // example, "out/../res" from "/home/u" becomes "/home/u/res".
    o.out = QDir::cleanPath(QDir(currentDir).absoluteFilePath(out));
  }
  if (o.command == Command::Types) {
    // The types command has no file arguments, so anything after the word is an error.
    if (!positional.isEmpty()) o.error = QStringLiteral("types takes no files");
    return o;
  }
  o.pdf = parser.isSet(QStringLiteral("pdf"));
  o.subfolders = parser.isSet(QStringLiteral("subfolders"));
  o.existing = parser.isSet(QStringLiteral("existing"));
  if (o.command == Command::Watch) {
    // One folder, and either a media type or PDFs: the options of the other kind would be lost.
    if (o.pdf == !o.type.isEmpty()) {
      // The equality fails both ways: --pdf with --type (true == true) and neither one (false ==
      // false).
      o.error = QStringLiteral("watch needs --type NAME or --pdf (not both)");
      return o;
    }
    // These options already passed the watch list above, so this second check ties them to --pdf.
    for (const char* name : {"png", "jpeg", "dpi", "with-pdf-name"}) {
      if (!o.pdf && parser.isSet(QLatin1String(name))) {
        o.error = QStringLiteral("watch takes --%1 only with --pdf").arg(QLatin1String(name));
        return o;
      }
    }
    // A watch with two folders, or none, stops here, before the general "no files" check below.
    if (positional.size() != 1) {
      o.error = QStringLiteral("watch takes one folder");
      return o;
    }
  }
  // A type is checked only for being present here; whether the name exists is not checked in this
  // file.
  if (o.command == Command::Convert && o.type.isEmpty()) {
    o.error = QStringLiteral("convert needs --type NAME (korvex-cli types lists them)");
    return o;
  }
  if (positional.isEmpty()) {
    o.error = QStringLiteral("No files or folders given");
    return o;
  }
  // Absolute, as the paths of a drop are: the lists and the outputs name them so.
  const QByteArray here = QFile::encodeName(QDir(currentDir).absolutePath()) + '/';
  for (const QString& p : positional) {
    const QByteArray path = bytesOf(p, bytes);
    // Only a leading '/' counts as absolute, so any other path gets the current folder in front of
    // it.
    o.paths << (path.startsWith('/') ? path : here + path);
  }
  return o;
}

// Titles come from t through words, falling back to the English given here; the fixed parts of the
// text are English only.
QString helpText(const TGlobalInfo* t) {
  const QString media = words(t, &TGlobalInfo::GetCV_Tab1_Title, QStringLiteral("Video / Audio"));
  const QString pdf = words(t, &TGlobalInfo::GetCV_Tab2_Title, QStringLiteral("PDF / Images"));
  const QString packaging = words(t, &TGlobalInfo::GetCV_Tab4_Title, QStringLiteral("Protected Content"));
  QString s;
  s += QStringLiteral(
      "Usage: korvex-cli COMMAND [OPTIONS] [FILE|FOLDER...]\n"
      "Converts files as the Korvex window does, with no window: the same conversion types,\n"
      "settings and language files, the same outputs.\n\n"
      "Commands:\n"
      "  types [--json]              List the conversion types: id, category, menu title,\n"
      "                              the files each takes and its description.\n");
  s += QStringLiteral("  convert --type NAME FILE|FOLDER...  (%1)\n").arg(media);
  s += QStringLiteral(
      "                              Convert media files with FFmpeg. NAME is a type's id, or\n"
      "                              its menu title without regard to letter case.\n"
      "      --out DIR               Write into DIR instead of beside each source.\n"
      "      --at-once N             Convert N files side by side (else the settings file's).\n");
  s += QStringLiteral("  pdf FILE|FOLDER...          (%1)\n").arg(pdf);
  s += QStringLiteral("                              Render the pages of PDFs to images with pdftocairo.\n");
  s += QStringLiteral("      --png | --jpeg          %1 (PNG unless told).\n")
           .arg(words(t, &TGlobalInfo::GetCV_Tab2_gr1_Title, QStringLiteral("Image type")));
  s += QStringLiteral("      --dpi N                 %1: 300 unless told; 0 leaves it to pdftocairo.\n")
           .arg(words(t, &TGlobalInfo::GetCV_Tab2_gr2_Title, QStringLiteral("Resolution (dpi)")));
  s += QStringLiteral("      --with-pdf-name         %1: the PDF's name before each page number.\n")
           .arg(words(t, &TGlobalInfo::GetCV_Tab2_ra_FileName2, QStringLiteral("FileName + 001-999")));
  s += QStringLiteral(
      "      --out DIR               Write each PDF's folder into DIR instead of beside the PDF.\n"
      "      --at-once N             Render N PDFs side by side (else the settings file's).\n"
      "  watch FOLDER --type NAME | --pdf [--png|--jpeg] [--dpi N] [--with-pdf-name]\n"
      "                              Watch FOLDER until Ctrl+C or SIGTERM and convert each new\n"
      "                              file once it is complete; files converted before (also in\n"
      "                              earlier watches) are taken again only when they change.\n"
      "      --out DIR               Write into DIR instead of beside each source.\n"
      "      --subfolders            Watch the folders inside FOLDER too.\n"
      "      --existing              Take the files already there when watching starts too\n"
      "                              (else they are passed over until they change).\n"
      "      --at-once N             Convert N files side by side (else the settings file's).\n\n"
      "A folder is taken one level deep, as a drop on the window: the files directly in it.\n"
      "Files the command does not take are named on stderr and left out.\n\n"
      "Options of every command:\n"
      "      --json                  One JSON object per line on stdout (see docs/cli.md).\n"
      "  -h, --help                  Show this help.\n"
      "  -v, --version               Show the version.\n\n"
      "Exit status: 0 every file finished, 1 some failed, 2 usage or set-up error,\n"
      "130 stopped by Ctrl+C or SIGTERM (finished outputs stay, partial ones go).\n\n");
  s += QStringLiteral(
           "Packaging (%1) stays in the window: it needs the playback medium plugged in and\n"
           "the user at hand to confirm it.\n")
           .arg(packaging);
  return s;
}

// KORVEX_VERSION must expand to a string literal, since it is joined to the literals beside it at
// compile time.
QString versionText() { return QStringLiteral("korvex-cli " KORVEX_VERSION "\n"); }

}  // namespace kx::cli
