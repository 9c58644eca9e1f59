#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include "pdf/PdfRules.h"

class TGlobalInfo;

namespace kx::cli {

// The exit statuses of korvex-cli (docs/cli.md).
enum ExitStatus {
  kAllFinished = 0,
  kSomeFailed = 1,
  kUsageOrSetUp = 2,
  kInterrupted = 130,
};

enum class Command { None, Types, Convert, Pdf, Watch };

// The command line as korvex-cli understands it.
struct Options {
  Command command = Command::None;
  bool help = false;
  bool version = false;
  bool json = false;
  QString type;    // convert: a type's id or menu title
  QString out;     // absolute; empty: beside each source
  int atOnce = 0;  // files side by side; 0: as the settings file says
  PdfImageType image = PdfImageType::Png;
  PdfResolution dpi = 300;
  bool withPdfName = false;
  QList<QByteArray> paths;  // the files and folders as the system gave them, made absolute
  QString error;            // a usage error, said on stderr; empty when the line is usable
  // watch: the folder is the one path; PDFs with --pdf, else media of --type.
  bool pdf = false;
  bool subfolders = false;
  bool existing = false;
};

// Reads the arguments (the program first, as QCoreApplication::arguments gives them). `bytes`
// are the same arguments as the system gave them, so a path whose name is not valid text keeps
// its bytes; relative paths and --out are taken from `currentDir`.
Options parseArguments(const QStringList& arguments, const QList<QByteArray>& bytes, const QString& currentDir);

// --help: English, with the language file's words where it has them.
QString helpText(const TGlobalInfo* texts);
// --version.
QString versionText();

}  // namespace kx::cli
