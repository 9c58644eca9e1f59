#include "cli/Commands.h"

#include <QDir>
#include <QFile>
#include <QIODevice>
#include <QJsonArray>
#include <QJsonObject>

#include "cli/CliOptions.h"
#include "cli/CliReport.h"
#include "cli/RunFollower.h"
#include "config/GlobalInfo.h"
#include "config/KorvexState.h"
#include "config/ProgramStart.h"
#include "media/MediaSession.h"
#include "pdf/PdfInfoPageReader.h"
#include "pdf/PdfRules.h"
#include "pdf/PdfSession.h"
#include "platform/FileSystem.h"
#include "platform/Platform.h"
#include "util/DropRules.h"
#include "util/FileNames.h"
#include "util/TextRules.h"

namespace kx::cli {

namespace {

void write(QIODevice& out, const QString& text) { out.write(text.toUtf8()); }

// A message on stderr; the window's messages may end their lines with CR LF.
void say(Context& c, QString message) {
  message.remove(QLatin1Char('\r'));
  write(c.err, QStringLiteral("korvex-cli: ") + message + QLatin1Char('\n'));
}

// The program-wide values as the window reads them at its start; a file that cannot be read is
// said, as the window says it, and the built-in words and settings count instead.
void setUpState(Context& c) {
  setProgramFolders(c.st, c.platform);
  const StartRead texts = readLanguageFile(c.st, c.platform.languageName());
  if (texts.exists && !texts.result.ok) say(c, texts.result.error);
  const StartRead settings = readSettingsFile(c.st);
  if (settings.exists && !settings.result.ok) say(c, settings.result.error);
}

// The catalogue and its comments, as the media tab reads them; 0, or the exit status when
// there is no catalogue to work with.
int readCatalogue(MediaSession& session, Context& c) {
  const CatalogueRead types = session.readParameterData(QStringLiteral("ALL"));
  if (!types.exists) {
    say(c, QStringLiteral("The conversion catalogue is missing: ") + catalogueFilePath(c.st.programDir));
    return kUsageOrSetUp;
  }
  if (!types.ok) {
    say(c, QStringLiteral("The conversion catalogue cannot be read: ") + types.error);
    return kUsageOrSetUp;
  }
  const CommentRead comments = session.readCommentData(c.st.sCommandPath);
  if (!comments.ok) say(c, comments.error);
  return 0;
}

// Every path must name a file or a folder: a name mistyped is a mistake to be told, not a file
// to pass over quietly.
bool allExist(const QList<QByteArray>& paths, Context& c) {
  for (const QByteArray& p : paths) {
    if (isFileBytes(p) || isFolderBytes(p)) continue;
    say(c, QStringLiteral("%1: no such file or folder").arg(visibleName(QFile::decodeName(p))));
    return false;
  }
  return true;
}

// The files a list did not take, named as the window names them.
void tellRefused(const OfferedFiles& offer, const QStringList& accepted, Context& c) {
  const TGlobalInfo* t = c.st.GlobalInf.get();
  if (!offer.refused.isEmpty())
    say(c, refusedFilesMessage(offer.refused, t->GetKorvex_Msg04(), accepted, t->GetCV_Msg_Accepted()));
  if (!offer.unusable.isEmpty()) say(c, unusableNamesMessage(offer.unusable, t->GetCV_Msg_UnusableNames()));
}

QJsonValue outputField(const QString& out) { return out.isEmpty() ? QJsonValue() : QJsonValue(out); }

int runTypes(const Options& o, Context& c) {
  MediaSession session(c.st, c.platform);
  if (const int status = readCatalogue(session, c)) return status;
  for (size_t i = 0; i < session.types().size(); ++i) {
    session.chooseType(int(i));
    const ConversionEntry& e = session.selected;
    const QString description = session.descriptionText();
    if (o.json) {
      c.out.write(jsonLine({{QStringLiteral("id"), trimText(e.Conv_ID)},
                            {QStringLiteral("category"), trimText(e.Conv_Type)},
                            {QStringLiteral("title"), trimText(e.MENU)},
                            {QStringLiteral("extensions"), QJsonArray::fromStringList(session.SuffixList)},
                            {QStringLiteral("description"), description}}));
      continue;
    }
    QString block = trimText(e.Conv_ID) + QStringLiteral("  ") + trimText(e.MENU) + QStringLiteral("  (") +
                    trimText(e.Conv_Type) + QStringLiteral(")\n    ") + session.SuffixList.join(QLatin1Char(' ')) +
                    QLatin1Char('\n');
    for (const QString& line : description.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
      block += QStringLiteral("    ") + line + QLatin1Char('\n');
    write(c.out, block + QLatin1Char('\n'));
  }
  return kAllFinished;
}

int runConvert(const Options& o, Context& c) {
  MediaSession session(c.st, c.platform);
  if (const int status = readCatalogue(session, c)) return status;
  const std::vector<size_t> named = typesNamed(session.types(), o.type);
  if (named.size() != 1) {
    QStringList ids;
    for (const size_t i : named) ids << trimText(session.types()[i].Conv_ID);
    say(c, named.empty() ? QStringLiteral("No conversion type is named \"%1\"; korvex-cli types lists them").arg(o.type)
                         : QStringLiteral("\"%1\" names several types; give one of their ids: %2")
                               .arg(o.type, ids.join(QStringLiteral(", "))));
    return kUsageOrSetUp;
  }
  session.chooseType(int(named.front()));
  if (const QString why = session.whyNoFilesTaken(); !why.isEmpty()) {
    say(c, why);
    return kUsageOrSetUp;
  }
  if (!allExist(o.paths, c)) return kUsageOrSetUp;
  session.setOutput(o.out.isEmpty(), o.out);
  if (o.atOnce > 0) c.st.GlobalInf->SetFFM_Files_At_Once(QString::number(o.atOnce));
  tellRefused(session.takeFiles(o.paths), session.SuffixList, c);
  if (session.list().count() == 0) {
    say(c, QStringLiteral("None of the given files is one this type takes"));
    return kUsageOrSetUp;
  }

  const std::unique_ptr<Report> report = makeReport(reportKind(o.json, c.outputIsTerminal), c.out, c.columns);
  const QJsonObject fields{{QStringLiteral("command"), QStringLiteral("convert")},
                           {QStringLiteral("type"), trimText(session.selected.Conv_ID)},
                           {QStringLiteral("title"), trimText(session.selected.MENU)},
                           {QStringLiteral("output"), outputField(o.out)}};
  RunFollower follower({session.engine(), [&session] { session.stop(); }, [&session] { session.abort(); }}, *report,
                       c.endSignals, c.st.GlobalInf.get(), {fields, 0});
  QObject::connect(&session, &MediaSession::timeLeft, &follower, &RunFollower::setTimeLeft);
  const SessionStart start = session.start();
  if (!start.started) {
    say(c, start.message.isEmpty() ? QStringLiteral("Nothing to convert") : start.message);
    return kUsageOrSetUp;
  }
  return follower.follow();
}

int runPdf(const Options& o, Context& c) {
  PdfInfoPageReader reader(findPdfInfoTool(c.st.configDir()));
  if (reader.tool().isEmpty()) {
    say(c, QStringLiteral("pdfinfo is not found; it counts the pages of PDFs (it comes with pdftocairo, in "
                          "poppler-utils)"));
    return kUsageOrSetUp;
  }
  PdfSession session(c.st, c.platform, reader);
  PdfChoice choice;
  choice.type = o.image;
  choice.dpi = o.dpi;
  choice.withPdfName = o.withPdfName;
  choice.besidePdf = o.out.isEmpty();
  choice.userFolder = o.out;
  session.setChoice(choice);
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
    say(c, QStringLiteral("Another Korvex run renders PDFs in %1; waiting until it has ended (Ctrl+C gives up)")
               .arg(pdfWorkPaths(c.st.strCurrentPath).workFolder));
    if (!waitUntilReady([&session] { return !session.workFolderHeldByOther(); }, c.endSignals)) return kInterrupted;
  }

  const std::unique_ptr<Report> report = makeReport(reportKind(o.json, c.outputIsTerminal), c.out, c.columns);
  const QJsonObject fields{
      {QStringLiteral("command"), QStringLiteral("pdf")},
      {QStringLiteral("image"), o.image == PdfImageType::Jpeg ? QStringLiteral("jpeg") : QStringLiteral("png")},
      {QStringLiteral("dpi"), o.dpi},
      {QStringLiteral("withPdfName"), o.withPdfName},
      {QStringLiteral("output"), outputField(o.out)}};
  RunFollower follower({session.engine(), [&session] { session.stop(); }, [&session] { session.abort(); }}, *report,
                       c.endSignals, c.st.GlobalInf.get(), {fields, 0});
  QObject::connect(&session, &PdfSession::timeLeft, &follower, &RunFollower::setTimeLeft);
  QObject::connect(&session, &PdfSession::message, &follower, [&c](const QString& text) { say(c, text); });
  const SessionStart start = session.start();
  if (!start.started) {
    say(c, start.message.isEmpty() ? QStringLiteral("Nothing to render") : start.message);
    return kUsageOrSetUp;
  }
  return follower.follow();
}

}  // namespace

int runCli(const QStringList& arguments, const QList<QByteArray>& bytes, Context& c) {
  const Options o = parseArguments(arguments, bytes, QDir::currentPath());
  // Before anything is said: --help speaks the user's language where the language file can.
  setUpState(c);
  if (!o.error.isEmpty()) {
    say(c, o.error + QStringLiteral("\nkorvex-cli --help lists the commands and their options."));
    return kUsageOrSetUp;
  }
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
    default:
      return runPdf(o, c);
  }
}

}  // namespace kx::cli
