/*
 * Carries out korvex-cli's commands once the application object exists. runCli parses the
 * arguments, reads the language and settings files into the shared KorvexState, answers usage
 * errors, --help and --version, then calls the runner of the command. types lists the catalogue;
 * convert and pdf build a MediaSession or PdfSession, check the paths and let the session take the
 * files, after which runToEnd ties a RunFollower and a Report to the session's engine and returns
 * the follower's exit status. watch wraps the same sessions in a WatchedSession of callbacks and
 * hands it to watchFolder. Every message goes through say to stderr; results go to the context's
 * out device.
 */
#include "cli/Commands.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QIODevice>
#include <QJsonArray>
#include <QJsonObject>

#include "cli/CliOptions.h"
#include "cli/CliReport.h"
#include "cli/RunFollower.h"
#include "cli/WatchFollower.h"
#include "config/GlobalInfo.h"
#include "config/KorvexState.h"
#include "config/ProgramStart.h"
#include "config/SettingsLocation.h"
#include "media/MediaSession.h"
#include "pdf/PdfInfoPageReader.h"
#include "pdf/PdfRules.h"
#include "pdf/PdfSession.h"
#include "platform/FileSystem.h"
#include "platform/Platform.h"
#include "run/ConvertedFiles.h"
#include "util/DropRules.h"
#include "util/FileNames.h"
#include "util/TextRules.h"

namespace kx::cli {

namespace {

void write(QIODevice& out, const QString& text) { out.write(text.toUtf8()); }

// The program-wide values as the window reads them at its start; a file that cannot be read is
// said, as the window says it, and the built-in words and settings count instead.
void setUpState(Context& c) {
  // Runs before the two reads below; a file that exists but cannot be read is reported and the run
  // goes on with the built-in values, while a missing file is not mentioned.
  setProgramFolders(c.st, c.platform);
  const StartRead texts = readLanguageFile(c.st, c.platform.languageName());
  if (texts.exists && !texts.result.ok) say(c, texts.result.error);
  const StartRead settings = readSettingsFile(c.st);
  if (settings.exists && !settings.result.ok) say(c, settings.result.error);
}

// The catalogue and its comments, as the media tab reads them; 0, or the exit status when
// there is no catalogue to work with.
int readCatalogue(MediaSession& session, Context& c) {
  // A missing and an unreadable catalogue both end the command with kUsageOrSetUp (2).
  const CatalogueRead types = session.readParameterData(QStringLiteral("ALL"));
  if (!types.exists) {
    say(c, QStringLiteral("The conversion catalogue is missing: ") + catalogueFilePath(c.st.programDir));
    return kUsageOrSetUp;
  }
  if (!types.ok) {
    say(c, QStringLiteral("The conversion catalogue cannot be read: ") + types.error);
    return kUsageOrSetUp;
  }
  // An unreadable comments file is only reported; the function still returns 0 and the command
  // goes on.
  const CommentRead comments = session.readCommentData(c.st.sCommandPath);
  if (!comments.ok) say(c, comments.error);
  return 0;
}

// Every path must name a file or a folder: a name mistyped is a mistake to be told, not a file
// to pass over quietly.
bool allExist(const QList<QByteArray>& paths, Context& c) {
  for (const QByteArray& p : paths) {
    // Checked on the raw bytes, so a name that is not valid text is still found; the loop stops at
    // the first missing path, so only that one is reported.
    if (isFileBytes(p) || isFolderBytes(p)) continue;
    say(c, QStringLiteral("%1: no such file or folder").arg(visibleName(QFile::decodeName(p))));
    return false;
  }
  return true;
}

// The files a list did not take, named as the window names them.
void tellRefused(const OfferedFiles& offer, const QStringList& accepted, Context& c) {
  // The refused-files message names the suffixes the list does take; files with unusable names get
  // a message of their own.
  const TGlobalInfo* t = c.st.GlobalInf.get();
  if (!offer.refused.isEmpty())
    say(c, refusedFilesMessage(offer.refused, t->GetKorvex_Msg04(), accepted, t->GetCV_Msg_Accepted()));
  if (!offer.unusable.isEmpty()) say(c, unusableNamesMessage(offer.unusable, t->GetCV_Msg_UnusableNames()));
}

// An empty --out, meaning beside each source, appears in the JSON start event as null.
QJsonValue outputField(const QString& out) { return out.isEmpty() ? QJsonValue() : QJsonValue(out); }

// The page counter is there; else it is said.
bool pdfInfoFound(const PdfInfoPageReader& reader, Context& c) {
  // An empty tool path means pdfinfo was not found.
  if (!reader.tool().isEmpty()) return true;
  say(c, QStringLiteral("pdfinfo is not found; it counts the pages of PDFs (it comes with pdftocairo, in "
                        "poppler-utils)"));
  return false;
}

// What the options choose for the PDFs' pages.
PdfChoice pdfChoiceOf(const Options& o) {
  PdfChoice choice;
  choice.type = o.image;
  choice.dpi = o.dpi;
  choice.withPdfName = o.withPdfName;
  // besidePdf is true exactly when --out is empty; userFolder is then empty too.
  choice.besidePdf = o.out.isEmpty();
  choice.userFolder = o.out;
  return choice;
}

// The PDF choice as the start event tells it.
QJsonObject pdfFields(const Options& o, const QString& command) {
  // Any image type other than Jpeg is reported as "png".
  return {{QStringLiteral("command"), command},
          {QStringLiteral("image"), o.image == PdfImageType::Jpeg ? QStringLiteral("jpeg") : QStringLiteral("png")},
          {QStringLiteral("dpi"), o.dpi},
          {QStringLiteral("withPdfName"), o.withPdfName},
          {QStringLiteral("output"), outputField(o.out)}};
}

int runTypes(const Options& o, Context& c) {
  MediaSession session(c.st, c.platform);
  // A non-zero status from readCatalogue ends the command with that status.
  if (const int status = readCatalogue(session, c)) return status;
  for (size_t i = 0; i < session.types().size(); ++i) {
    // Choosing the type fills selected, SuffixList and the description text, so each must be
    // chosen before its fields are read.
    session.chooseType(int(i));
    const ConversionEntry& e = session.selected;
    const QString description = session.descriptionText();
    // In JSON each type is one compact object on its own line, with no blank lines between.
    if (o.json) {
      c.out.write(jsonLine({{QStringLiteral("id"), trimText(e.Conv_ID)},
                            {QStringLiteral("category"), trimText(e.Conv_Type)},
                            {QStringLiteral("title"), trimText(e.MENU)},
                            {QStringLiteral("extensions"), QJsonArray::fromStringList(session.SuffixList)},
                            {QStringLiteral("description"), description}}));
      continue;
    }
    // The plain block is "ID  TITLE  (CATEGORY)", then the suffixes indented four spaces, then
    // each non-empty description line indented four spaces, then a blank line.
    QString block = trimText(e.Conv_ID) + QStringLiteral("  ") + trimText(e.MENU) + QStringLiteral("  (") +
                    trimText(e.Conv_Type) + QStringLiteral(")\n    ") + session.SuffixList.join(QLatin1Char(' ')) +
                    QLatin1Char('\n');
    for (const QString& line : description.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
      block += QStringLiteral("    ") + line + QLatin1Char('\n');
    write(c.out, block + QLatin1Char('\n'));
  }
  return kAllFinished;
}

// The type --type names, chosen as the user would choose it; false when it names none or several.
bool chooseNamedType(MediaSession& session, const QString& type, Context& c) {
  const std::vector<size_t> named = typesNamed(session.types(), type);
  // No match and several matches both refuse; with several, their ids are listed so the user can
  // give one.
  if (named.size() != 1) {
    QStringList ids;
    for (const size_t i : named) ids << trimText(session.types()[i].Conv_ID);
    say(c, named.empty() ? QStringLiteral("No conversion type is named \"%1\"; korvex-cli types lists them").arg(type)
                         : QStringLiteral("\"%1\" names several types; give one of their ids: %2")
                               .arg(type, ids.join(QStringLiteral(", "))));
    return false;
  }
  session.chooseType(int(named.front()));
  // A type can be found yet take no files; the session's reason is said and the command ends with
  // status 2.
  if (const QString why = session.whyNoFilesTaken(); !why.isEmpty()) {
    say(c, why);
    return false;
  }
  return true;
}

// Starts the session's run and reports it to its end; the exit status.
template <typename Session>
int runToEnd(Session& session, const QJsonObject& fields, const QString& nothingToDo, const Options& o, Context& c) {
  const std::unique_ptr<Report> report = makeReport(reportKind(o.json, c.outputIsTerminal), c.out, c.columns);
  // The start event's file count is 0 here; the follower fills it in from the engine when the run
  // starts.
  RunFollower follower({session.engine(), [&session] { session.stop(); }, [&session] { session.abort(); }}, *report,
                       c.endSignals, c.st.GlobalInf.get(), {fields, 0});
  // Connected before start() so time-left updates from the run's beginning reach the follower.
  QObject::connect(&session, &Session::timeLeft, &follower, &RunFollower::setTimeLeft);
  const SessionStart start = session.start();
  // A run that does not start prints the session's own message, or the command's fallback when it
  // has none, and ends with status 2.
  if (!start.started) {
    say(c, start.message.isEmpty() ? nothingToDo : start.message);
    return kUsageOrSetUp;
  }
  // follow() runs the event loop until the run ends and gives 0, 1 or 130.
  return follower.follow();
}

int runConvert(const Options& o, Context& c) {
  MediaSession session(c.st, c.platform);
  if (const int status = readCatalogue(session, c)) return status;
  if (!chooseNamedType(session, o.type, c)) return kUsageOrSetUp;
  if (!allExist(o.paths, c)) return kUsageOrSetUp;
  // With no --out each output goes beside its source and the folder passed is empty.
  session.setOutput(o.out.isEmpty(), o.out);
  // A positive --at-once replaces the loaded value for the media runs; 0 keeps what the settings
  // file says.
  if (o.atOnce > 0) c.st.GlobalInf->SetFFM_Files_At_Once(QString::number(o.atOnce));
  // The raw path bytes go to the session; the files it refuses are reported against the type's
  // suffixes.
  tellRefused(session.takeFiles(o.paths), session.SuffixList, c);
  // When every file was refused there is nothing to run, and the command ends with status 2.
  if (session.list().count() == 0) {
    say(c, QStringLiteral("None of the given files is one this type takes"));
    return kUsageOrSetUp;
  }

  const QJsonObject fields{{QStringLiteral("command"), QStringLiteral("convert")},
                           {QStringLiteral("type"), trimText(session.selected.Conv_ID)},
                           {QStringLiteral("title"), trimText(session.selected.MENU)},
                           {QStringLiteral("output"), outputField(o.out)}};
  return runToEnd(session, fields, QStringLiteral("Nothing to convert"), o, c);
}

int runPdf(const Options& o, Context& c) {
  // Without pdfinfo nothing is taken or rendered, and the command ends with status 2.
  PdfInfoPageReader reader(findPdfInfoTool(c.st.configDir()));
  if (!pdfInfoFound(reader, c)) return kUsageOrSetUp;
  PdfSession session(c.st, c.platform, reader);
  session.setChoice(pdfChoiceOf(o));
  if (!allExist(o.paths, c)) return kUsageOrSetUp;
  if (o.atOnce > 0) c.st.GlobalInf->SetPDF_Files_At_Once(QString::number(o.atOnce));
  tellRefused(session.takeFiles(o.paths), {QStringLiteral(".pdf")}, c);
  if (session.list().count() == 0) {
    say(c, QStringLiteral("None of the given files is a PDF"));
    return kUsageOrSetUp;
  }
  // One copy of Korvex at a time works in the PDF working folder: a window or another
  // korvex-cli that holds it is waited for.
  if (session.workFolderHeldByOther()) {
    // Waiting polls every 500 ms; a termination signal meanwhile ends the command with
    // kInterrupted (130).
    say(c, QStringLiteral("Another Korvex run renders PDFs in %1; waiting until it has ended (Ctrl+C gives up)")
               .arg(pdfWorkPaths(c.st.strCurrentPath).workFolder));
    if (!waitUntilReady([&session] { return !session.workFolderHeldByOther(); }, c.endSignals)) return kInterrupted;
  }

  // The session's own messages are passed to stderr for the rest of the run.
  QObject::connect(&session, &PdfSession::message, [&c](const QString& text) { say(c, text); });
  return runToEnd(session, pdfFields(o, QStringLiteral("pdf")), QStringLiteral("Nothing to render"), o, c);
}

int runWatch(const Options& o, Context& c) {
  // Watch uses only the first path, cleaned so it can be compared with --out below.
  const QString folder = QDir::cleanPath(QFile::decodeName(o.paths.constFirst()));
  // A path that is a file or missing is refused with status 2.
  if (!QFileInfo(folder).isDir()) {
    say(c, QStringLiteral("%1: no such folder").arg(visibleName(folder)));
    return kUsageOrSetUp;
  }
  WatchChoice w;
  w.folder = folder;
  w.subfolders = o.subfolders;
  w.existing = o.existing;
  w.json = o.json;
  // Beside the settings, as the kept lists are.
  w.memoryFile = ConvertedFiles::pathIn(stateFolder(c.st.programDir, c.st.userConfigDir));
  // An output folder inside the watched one holds only what Korvex made; the PDF working folder
  // only what it works on.
  if (!o.out.isEmpty() && o.out != folder) w.skipFolders << o.out;
  // --out is skipped only when it differs from the watched folder, since skipping the watched
  // folder itself would leave nothing to watch; the PDF working folder is always skipped.
  w.skipFolders << QDir::cleanPath(pdfWorkPaths(c.st.strCurrentPath).workFolder);
  // Both counts are set because the watch runs either the media or the PDF session.
  if (o.atOnce > 0) {
    c.st.GlobalInf->SetFFM_Files_At_Once(QString::number(o.atOnce));
    c.st.GlobalInf->SetPDF_Files_At_Once(QString::number(o.atOnce));
  }

  if (!o.pdf) {
    MediaSession session(c.st, c.platform);
    if (const int status = readCatalogue(session, c)) return status;
    if (!chooseNamedType(session, o.type, c)) return kUsageOrSetUp;
    session.setOutput(o.out.isEmpty(), o.out);
    w.fields = {{QStringLiteral("command"), QStringLiteral("watch")},
                {QStringLiteral("type"), trimText(session.selected.Conv_ID)},
                {QStringLiteral("title"), trimText(session.selected.MENU)},
                {QStringLiteral("output"), outputField(o.out)}};
    // The suffixes are copied into the accept callback; the session is captured by reference and
    // lives until watchFolder returns.
    const QStringList suffixes = session.SuffixList;
    // The two empty members leave the media watch without a work-folder check and without its
    // waiting message.
    const WatchedSession s{session.engine(),
                           [&session](const QList<QByteArray>& paths) { return session.takeFiles(paths); },
                           [&session] { return session.start(); },
                           [&session] { session.stop(); },
                           [&session] { session.abort(); },
                           [&session](const QList<int>& rows) { session.removeRows(rows); },
                           [suffixes](const QString& file) { return acceptedForMedia(file, suffixes); },
                           {},
                           {}};
    return watchFolder(s, w, c);
  }

  PdfInfoPageReader reader(findPdfInfoTool(c.st.configDir()));
  if (!pdfInfoFound(reader, c)) return kUsageOrSetUp;
  PdfSession session(c.st, c.platform, reader);
  session.setChoice(pdfChoiceOf(o));
  QObject::connect(&session, &PdfSession::message, [&c](const QString& text) { say(c, text); });
  w.fields = pdfFields(o, QStringLiteral("watch"));
  // Unlike the media watch, this one checks whether another run holds the PDF working folder and
  // has a message for that wait.
  const WatchedSession s{session.engine(),
                         [&session](const QList<QByteArray>& paths) { return session.takeFiles(paths); },
                         [&session] { return session.start(); },
                         [&session] { session.stop(); },
                         [&session] { session.abort(); },
                         [&session](const QList<int>& rows) { session.removeRows(rows); },
                         [](const QString& file) { return acceptedAsPdf(file); },
                         [&session] { return session.workFolderHeldByOther(); },
                         QStringLiteral("Another Korvex run renders PDFs in %1; the PDFs wait until it has ended")
                             .arg(pdfWorkPaths(c.st.strCurrentPath).workFolder)};
  return watchFolder(s, w, c);
}

}  // namespace

// Every CR is removed, not only those at line ends, and one line end is added after the message.
void say(Context& c, QString message) {
  // The window's messages may end their lines with CR LF.
  message.remove(QLatin1Char('\r'));
  write(c.err, QStringLiteral("korvex-cli: ") + message + QLatin1Char('\n'));
}

int runCli(const QStringList& arguments, const QList<QByteArray>& bytes, Context& c) {
  // The language and settings are read next even when parsing failed, so the usage error and
  // --help can use the user's words.
  const Options o = parseArguments(arguments, bytes, QDir::currentPath());
  // Before anything is said: --help speaks the user's language where the language file can.
  setUpState(c);
  // A usage error is followed by a pointer to --help and ends with status 2.
  if (!o.error.isEmpty()) {
    say(c, o.error + QStringLiteral("\nkorvex-cli --help lists the commands and their options."));
    return kUsageOrSetUp;
  }
  // --help is checked before --version; both print to stdout and end with 0 without running a
  // command.
  if (o.help) {
    write(c.out, helpText(c.st.GlobalInf.get()));
    return kAllFinished;
  }
  if (o.version) {
    write(c.out, versionText());
    return kAllFinished;
  }
  switch (o.command) {
    case Command::Types:
      return runTypes(o, c);
    case Command::Convert:
      return runConvert(o, c);
    case Command::Watch:
      return runWatch(o, c);
    // Command::Pdf, and any value not named above, goes to runPdf.
    default:
      return runPdf(o, c);
  }
}

}  // namespace kx::cli
