// The real korvex-cli, as a user runs it: a program of its own in a temporary program folder,
// the real FFmpeg and pdftocairo, small files made here. No run has a display to reach.
#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStorageInfo>

#include <fcntl.h>
#include <pty.h>
#include <signal.h>
#include <unistd.h>

#include <functional>
#include <memory>

#include "config/GlobalInfo.h"
#include "config/KorvexState.h"
#include "config/LanguageFile.h"
#include "media/ConversionCommand.h"
#include "media/MediaSession.h"
#include "pdf/PdfInfoPageReader.h"
#include "pdf/PdfRules.h"
#include "pdf/PdfSession.h"
#include "run/FailureReason.h"
#include "support/CliProgram.h"
#include "support/TestSupport.h"

namespace {

// Three types that take sound, a fourth that shares a title with the second, and one that
// converts no faster than the sound plays, so that a run can be stopped in its middle.
const QByteArray kCatalogue =
    "[mp3]\nCONV_TYPE=Audio\nCONV_ID=1\nLIST_MENU=To MP3\nExe=FFMPeg.exe\ninput_format=.wav\n"
    "Parameter=-i \"%1\" -c:a libmp3lame \"%2.mp3\"\n"
    "[flac]\nCONV_TYPE=Audio\nCONV_ID=2\nLIST_MENU=To FLAC\nExe=FFMPeg.exe\ninput_format=.wav|.MP3\n"
    "Parameter=-i \"%1\" -c:a flac \"%2.flac\"\n"
    "[slow]\nCONV_TYPE=Audio\nCONV_ID=3\nLIST_MENU=To MP3 as it plays\nExe=FFMPeg.exe\ninput_format=.wav\n"
    "Parameter=-re -i \"%1\" -c:a libmp3lame -flush_packets 1 \"%2_rt.mp3\"\n"
    "[flac2]\nCONV_TYPE=Video\nCONV_ID=4\nLIST_MENU=to flac\nExe=FFMPeg.exe\ninput_format=.mp4\n"
    "Parameter=-i \"%1\" -vn -c:a flac \"%2.flac\"\n";
// Language file entries keyed by CONV_ID. Type 1 has two Description lines, which the types
// command shows on two indented lines and joins with a newline in JSON.
const QByteArray kComments = "CONV_ID=1\nDescription=Makes an MP3.\nDescription=Beside the source.\n";

// Holds one finished run: its exit status and everything it wrote to stdout and stderr.
struct CliResult {
  int exitCode = -1;  // -1: it crashed or did not end
  QByteArray out;
  QByteArray err;
  // Gives stderr as a std::string, so it can be added to gtest failure messages.
  std::string errText() const { return err.toStdString(); }
};

// stdout as JSON: every line one object, or the test fails.
QList<QJsonObject> jsonLines(const QByteArray& out) {
  // Splits on '\n'. The last part must be empty, proving the output ends in a line end, and it is
  // dropped before parsing. A line that fails to parse is reported but still appended, as the
  // empty object doc.object() gives.
  QList<QJsonObject> objects;
  QList<QByteArray> lines = out.split('\n');
  EXPECT_TRUE(lines.last().isEmpty()) << "the last line has no line end";
  lines.removeLast();
  for (const QByteArray& line : lines) {
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(line, &error);
    EXPECT_EQ(error.error, QJsonParseError::NoError) << line.toStdString();
    EXPECT_TRUE(doc.isObject()) << line.toStdString();
    objects << doc.object();
  }
  return objects;
}

QList<QJsonObject> eventsNamed(const QList<QJsonObject>& all, const char* event) {
  // Keeps the matching objects in their original order, which the order checks below rely on.
  QList<QJsonObject> out;
  for (const QJsonObject& o : all)
    if (o.value(QStringLiteral("event")).toString() == QLatin1String(event)) out << o;
  return out;
}

// Every file and folder under root, relative, folders with a final "/".
QStringList tree(const QString& root) {
  QStringList out;
  // QDir::Hidden is included so that hidden leftovers appear too. The sorted result lets two trees
  // be compared whatever order the iterator walked them in.
  QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
  while (it.hasNext()) {
    const QString path = it.next();
    out << QDir(root).relativeFilePath(path) + (it.fileInfo().isDir() ? QStringLiteral("/") : QString());
  }
  out.sort();
  return out;
}

// Counts any entry whose path contains ".korvex-part" anywhere, including a folder of that name.
QStringList partialsUnder(const QString& root) { return tree(root).filter(QStringLiteral(".korvex-part")); }

// A program folder of korvex-cli's own: the built program linked into prog/ beside its
// ConvertConfig, so that it finds its folder as an installed copy does, beside its own file.
// Its home, settings and working folders are inside the temporary folder too.
class CliFolder {
 public:
  // The catalogue and the English comments go into the config folder before the program is placed.
  // The home folder is created so the environment built from it names a folder that exists.
  CliFolder() {
    folder.writeConfig(QStringLiteral("KorvexParameter.cfg"), kCatalogue);
    folder.writeConfig(QStringLiteral("Korvex_eng.cfg"), kComments);
    program = kxt::placeCli(folder);
    QDir().mkpath(home());
    env = kxt::cliEnvironment(folder, home());
  }
  // root() is joined without a separator, so it ends in one.
  QString home() const { return folder.root() + QStringLiteral("home"); }
  QString in(const QString& name) const { return folder.path(QStringLiteral("in/") + name); }
  // The drive root korvex-cli takes, as the platform finds it: the mount point of the program's
  // folder, or the home folder when that is the system's root.
  QString driveRoot() const {
    // QStorageInfo reports the mount point holding the program folder.
    const QString root = QStorageInfo(folder.programDir()).rootPath();
    if (root == QLatin1String("/")) return home() + QLatin1Char('/');
    return root.endsWith(QLatin1Char('/')) ? root : root + QLatin1Char('/');
  }
  // The folder PDF runs render into, worked out from the same drive root. Tests check that it is
  // gone after each run.
  QString workFolder() const { return kx::pdfWorkPaths(driveRoot()).workFolder; }

  // Started in the temporary folder, so relative paths are taken from there.
  std::unique_ptr<QProcess> start(const QStringList& args) const {
    // stdin is the null device, so the program can never wait on input. The working folder is the
    // temporary root, so relative arguments such as "in/a.wav" name files under it.
    auto p = std::make_unique<QProcess>();
    p->setProcessEnvironment(env);
    p->setWorkingDirectory(folder.root());
    p->setStandardInputFile(QProcess::nullDevice());
    p->start(program, args);
    EXPECT_TRUE(p->waitForStarted(10000));
    return p;
  }
  // Waits up to 300 s. exitCode stays -1 unless the process ended normally, so a crash or a
  // timeout never looks like a status. Output is read only after the wait.
  static CliResult finish(QProcess& p) {
    CliResult r;
    p.waitForFinished(300000);
    if (p.state() == QProcess::NotRunning && p.exitStatus() == QProcess::NormalExit) r.exitCode = p.exitCode();
    r.out = p.readAllStandardOutput();
    r.err = p.readAllStandardError();
    return r;
  }
  // Starts the program and waits for it to end. The QProcess is destroyed when this returns.
  CliResult run(const QStringList& args) const { return finish(*start(args)); }

  kxt::ProgramFolder folder;
  QString program;
  QProcessEnvironment env;
};

// The program-wide values of a session run here, in this process, on the same program folder.
struct InProcess {
  // Uses the same program folder and drive root the CLI sees, so the session finds the same
  // catalogue and picks output places by the same rules.
  explicit InProcess(const kxt::ProgramFolder& folder) : platform(folder) {
    st.programDir = folder.programDir();
    st.strCurrentPath = folder.driveRoot();
    st.GlobalInf = std::make_unique<TGlobalInfo>();
  }
  kxt::TestPlatform platform;
  KorvexState st;
};

// Runs the window's media session here on one input folder. The media cases give the CLI type 1,
// "To MP3", and the tree comparison holds only if chooseType(0) makes the same outputs.
void runMediaSession(const kxt::ProgramFolder& folder, const QString& inputs, const QString& out) {
  InProcess p(folder);
  kx::MediaSession session(p.st, p.platform);
  ASSERT_TRUE(session.readParameterData(QStringLiteral("ALL")).ok);
  ASSERT_TRUE(session.chooseType(0));
  // An empty output folder means writing beside the sources, as leaving out --out does.
  session.setOutput(out.isEmpty(), out);
  session.takeFiles({QFile::encodeName(inputs)});
  bool ended = false;
  QObject::connect(&session, &kx::MediaSession::runEnded, [&] { ended = true; });
  ASSERT_TRUE(session.start().started);
  // Fails the test if runEnded has not fired within 120 s.
  ASSERT_TRUE(kxt::waitUntil([&] { return ended; }, 120000));
}

// The same as runMediaSession for PDFs, with the page type, dpi, naming and place all taken from
// choice.
void runPdfSession(const kxt::ProgramFolder& folder, const QString& inputs, kx::PdfChoice choice) {
  InProcess p(folder);
  kx::PdfInfoPageReader reader;
  kx::PdfSession session(p.st, p.platform, reader);
  session.setChoice(choice);
  session.takeFiles({QFile::encodeName(inputs)});
  bool ended = false;
  QObject::connect(&session, &kx::PdfSession::runEnded, [&] { ended = true; });
  ASSERT_TRUE(session.start().started);
  ASSERT_TRUE(kxt::waitUntil([&] { return ended; }, 120000));
}

}  // namespace

TEST(CliTypes, ListsTheCatalogueInPlainLinesAndInJson) {
  // Lists the types on the plain path first, then with --json.
  CliFolder cli;
  const CliResult plain = cli.run({QStringLiteral("types")});
  EXPECT_EQ(plain.exitCode, 0) << plain.errText();
  // Each type is shown as its id, two spaces, its title and its category in parentheses. Then come
  // its extensions, lowercased so ".MP3" becomes ".mp3", then any description lines, then a blank
  // line.
  EXPECT_EQ(QString::fromUtf8(plain.out),
            QStringLiteral("1  To MP3  (Audio)\n    .wav\n    Makes an MP3.\n    Beside the source.\n\n"
                           "2  To FLAC  (Audio)\n    .wav .mp3\n\n"
                           "3  To MP3 as it plays  (Audio)\n    .wav\n\n"
                           "4  to flac  (Video)\n    .mp4\n\n"));

  const CliResult json = cli.run({QStringLiteral("types"), QStringLiteral("--json")});
  EXPECT_EQ(json.exitCode, 0) << json.errText();
  // One object per type, in catalogue order, with the id given as a string.
  const QList<QJsonObject> types = jsonLines(json.out);
  ASSERT_EQ(types.size(), 4);
  EXPECT_EQ(types[0],
            QJsonObject({{QStringLiteral("id"), QStringLiteral("1")},
                         {QStringLiteral("category"), QStringLiteral("Audio")},
                         {QStringLiteral("title"), QStringLiteral("To MP3")},
                         {QStringLiteral("extensions"), QJsonArray{QStringLiteral(".wav")}},
                         {QStringLiteral("description"), QStringLiteral("Makes an MP3.\nBeside the source.")}}));
  EXPECT_EQ(types[1].value(QStringLiteral("extensions")).toArray(),
            QJsonArray({QStringLiteral(".wav"), QStringLiteral(".mp3")}));
  EXPECT_EQ(types[3].value(QStringLiteral("category")).toString(), QStringLiteral("Video"));
}

// korvex-cli drives the window's sessions: the same files give the same outputs, in the same
// places under the same names, as a session run here does.
TEST(CliOutputs, AreThoseTheSessionsMake) {
  // A default PdfChoice. The expected output "in/Report/003.png" shows it gives PNG pages in a
  // folder beside the PDF, named by page number alone.
  kx::PdfChoice pngBeside;
  kx::PdfChoice jpegNamed;
  jpegNamed.type = kx::PdfImageType::Jpeg;
  jpegNamed.dpi = 72;
  jpegNamed.withPdfName = true;
  struct Case {
    const char* name;
    bool pdf;
    QStringList options;   // between the command and the inputs
    kx::PdfChoice choice;  // the session's, for PDFs
    bool intoFolder;
    const char* made;  // one of the outputs, relative
  } cases[] = {
      {"media beside the source", false, {QStringLiteral("--type"), QStringLiteral("1")}, {}, false, "in/a.mp3"},
      {"media into a folder", false, {QStringLiteral("--type"), QStringLiteral("to mp3")}, {}, true, "out/b.mp3"},
      {"pages beside the PDF", true, {}, pngBeside, false, "in/Report/003.png"},
      {"named JPEG pages into a folder",
       true,
       {QStringLiteral("--jpeg"), QStringLiteral("--dpi"), QStringLiteral("72"), QStringLiteral("--with-pdf-name")},
       jpegNamed,
       true,
       "out/Two/Two-002.jpg"},
  };
  // Each case gets a fresh program folder. Identical inputs are made under cli/in and session/in,
  // together with a notes.txt that no type takes.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CliFolder cli;
    const QString root = cli.folder.root();
    for (const QString& side : {QStringLiteral("cli"), QStringLiteral("session")}) {
      const QString in = root + side + QStringLiteral("/in/");
      QDir().mkpath(in);
      if (c.pdf) {
        ASSERT_TRUE(kxt::makePdf(in + QStringLiteral("Report.pdf"), 3) &&
                    kxt::makePdf(in + QStringLiteral("Two.pdf"), 2));
      } else {
        ASSERT_TRUE(kxt::makeClip(in + QStringLiteral("a.wav"), 1, false) &&
                    kxt::makeClip(in + QStringLiteral("b.wav"), 1, false));
      }
      kxt::writeFile(in + QStringLiteral("notes.txt"), "not taken");
    }
    const QString cliOut = c.intoFolder ? root + QStringLiteral("cli/out") : QString();
    QStringList args{c.pdf ? QStringLiteral("pdf") : QStringLiteral("convert")};
    args << c.options;
    // The output folder is given relative to the temporary root, where the program runs.
    if (c.intoFolder) args << QStringLiteral("--out") << QStringLiteral("cli/out");
    args << QStringLiteral("cli/in");
    const CliResult r = cli.run(args);
    EXPECT_EQ(r.exitCode, 0) << r.errText();
    // A file that is not taken is named on stderr, yet the run still exits with 0.
    EXPECT_TRUE(r.err.contains("notes.txt")) << r.errText();

    const QString sessionIn = root + QStringLiteral("session/in");
    const QString sessionOut = c.intoFolder ? root + QStringLiteral("session/out") : QString();
    if (c.pdf) {
      kx::PdfChoice choice = c.choice;
      // For PDFs the session is told to write beside the PDF exactly when the CLI was given no
      // --out. userFolder is empty in that case.
      choice.besidePdf = !c.intoFolder;
      choice.userFolder = sessionOut;
      runPdfSession(cli.folder, sessionIn, choice);
    } else {
      runMediaSession(cli.folder, sessionIn, sessionOut);
    }
    // Equal trees mean the same names in the same places on both sides, with notes.txt left alone
    // and nothing extra written.
    EXPECT_EQ(tree(root + QStringLiteral("cli")), tree(root + QStringLiteral("session")));
    EXPECT_GT(QFileInfo(root + QStringLiteral("cli/") + QLatin1String(c.made)).size(), 0) << c.made;
    // The PDF working folder is removed after a run, even when no PDF was rendered.
    EXPECT_FALSE(QFileInfo::exists(cli.workFolder()));
  }
}

// Every exit status, and what is said on stderr or stdout for it.
TEST(CliExit, StatusAndMessageForEachOutcome) {
  // A PATH without FFmpeg or poppler's tools, and none in ConvertConfig either.
  const auto noTools = [](CliFolder& cli) {
    // PATH points at an empty folder, and the catalogue names no tool folder of its own, so
    // neither FFmpeg nor poppler's tools can be found.
    const QString empty = cli.folder.root() + QStringLiteral("empty-path");
    QDir().mkpath(empty);
    cli.env.insert(QStringLiteral("PATH"), empty);
  };
  struct Case {
    const char* name;
    std::function<void(CliFolder&)> prepare;
    QStringList args;
    int exitCode;
    const char* err;  // a part of stderr
    const char* out;  // a part of stdout
  } cases[] = {
      {"every file finished", {}, {"convert", "--type", "1", "in/a.wav"}, 0, "", "finished: "},
      {"a type named by its menu title",
       {},
       {"convert", "--type", "TO mp3", "in/a.wav"},
       0,
       "",
       "1 finished, 0 failed"},
      {"every PDF rendered", {}, {"pdf", "--dpi", "72", "in/doc.pdf", "in/notes.txt"}, 0, "notes.txt", "finished: "},
      {"a broken file", {}, {"convert", "--type", "1", "in/a.wav", "in/broken.wav"}, 1, "", "failed: "},
      {"a damaged PDF", {}, {"pdf", "in/doc.pdf", "in/damaged.pdf"}, 1, "", "1 finished, 1 failed"},
      {"an unknown type", {}, {"convert", "--type", "9", "in/a.wav"}, 2, "No conversion type is named \"9\"", ""},
      {"a title of two types", {}, {"convert", "--type", "To FLAC", "in/a.wav"}, 2, "give one of their ids: 2, 4", ""},
      {"no FFmpeg", noTools, {"convert", "--type", "1", "in/a.wav"}, 2, "FFMpeg Convert Component Is Not Found", ""},
      {"no PDF tools", noTools, {"pdf", "in/doc.pdf"}, 2, "pdfinfo is not found", ""},
      {"no catalogue",
       [](CliFolder& cli) { cli.folder.removeConfig(QStringLiteral("KorvexParameter.cfg")); },
       {"types"},
       2,
       "The conversion catalogue is missing",
       ""},
      {"an unreadable catalogue",
       [](CliFolder& cli) {
         // A folder is put where the catalogue file should be. The file exists as a name but
         // cannot be read as a file.
         cli.folder.removeConfig(QStringLiteral("KorvexParameter.cfg"));
         QDir().mkpath(cli.folder.configDir() + QStringLiteral("KorvexParameter.cfg"));
       },
       {"convert", "--type", "1", "in/a.wav"},
       2,
       "The conversion catalogue cannot be read",
       ""},
      {"a file that is not there", {}, {"convert", "--type", "1", "in/gone.wav"}, 2, "in/gone.wav: no such file", ""},
      {"no file the type takes", {}, {"convert", "--type", "1", "in/notes.txt"}, 2, "Accepted types: wav", ""},
      {"a usage error", {}, {"convert", "in/a.wav"}, 2, "convert needs --type NAME", ""},
      {"help", {}, {"--help"}, 0, "", "stays in the window"},
      {"version", {}, {"--version"}, 0, "", "korvex-cli " KORVEX_VERSION},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CliFolder cli;
    ASSERT_TRUE(kxt::makeClip(cli.in(QStringLiteral("a.wav")), 1, false));
    ASSERT_TRUE(kxt::makePdf(cli.in(QStringLiteral("doc.pdf")), 1));
    kxt::writeFile(cli.in(QStringLiteral("broken.wav")), "RIFF, but no sound at all");
    kxt::writeFile(cli.in(QStringLiteral("damaged.pdf")), "%PDF-1.4 cut off");
    kxt::writeFile(cli.in(QStringLiteral("notes.txt")), "x");
    // prepare runs after the inputs are made, so a case can change the environment or remove
    // config without touching the inputs.
    if (c.prepare) c.prepare(cli);
    const CliResult r = cli.run(c.args);
    EXPECT_EQ(r.exitCode, c.exitCode) << r.errText();
    EXPECT_TRUE(r.err.contains(c.err)) << r.errText();
    EXPECT_TRUE(r.out.contains(c.out)) << r.out.toStdString();
    // Whatever the outcome, no ".korvex-part" file may be left behind.
    EXPECT_TRUE(partialsUnder(cli.folder.root()).isEmpty());
  }
}

// --json: one object per line, each file started once and ended once, in the run's order.
TEST(CliJson, TellsEveryEventAsOneObjectPerLine) {
  CliFolder cli;
  ASSERT_TRUE(kxt::makeClip(cli.in(QStringLiteral("a.wav")), 1, false));
  ASSERT_TRUE(kxt::makeClip(cli.in(QStringLiteral("b.wav")), 2, false));
  kxt::writeFile(cli.in(QStringLiteral("broken.wav")), "RIFF, but no sound at all");
  // With --at-once 1 the files run one after another in the order given, which makes the event
  // order below fixed.
  const CliResult r =
      cli.run({QStringLiteral("convert"), QStringLiteral("--json"), QStringLiteral("--type"), QStringLiteral("1"),
               QStringLiteral("--at-once"), QStringLiteral("1"), QStringLiteral("in/a.wav"),
               QStringLiteral("in/broken.wav"), QStringLiteral("in/b.wav")});
  EXPECT_EQ(r.exitCode, 1) << r.errText();
  const QList<QJsonObject> events = jsonLines(r.out);
  // At least a start event, six file events and a summary are expected. Progress events are
  // checked separately below.
  ASSERT_GE(events.size(), 8);
  // "output" is null because no --out was given, and "atOnce" echoes the option.
  EXPECT_EQ(events.first(), QJsonObject({{QStringLiteral("event"), QStringLiteral("start")},
                                         {QStringLiteral("command"), QStringLiteral("convert")},
                                         {QStringLiteral("type"), QStringLiteral("1")},
                                         {QStringLiteral("title"), QStringLiteral("To MP3")},
                                         {QStringLiteral("output"), QJsonValue()},
                                         {QStringLiteral("files"), 3},
                                         {QStringLiteral("atOnce"), 1}}));
  EXPECT_EQ(events.last(), QJsonObject({{QStringLiteral("event"), QStringLiteral("summary")},
                                        {QStringLiteral("finished"), 2},
                                        {QStringLiteral("failed"), 1},
                                        {QStringLiteral("stopped"), false}}));

  // One at a time: each file starts and ends before the next starts.
  QStringList files;
  for (const QJsonObject& e : eventsNamed(events, "file"))
    files << e.value(QStringLiteral("state")).toString() + QLatin1Char(' ') +
                 QFileInfo(e.value(QStringLiteral("path")).toString()).fileName();
  EXPECT_EQ(files, QStringList({"started a.wav", "finished a.wav", "started broken.wav", "failed broken.wav",
                                "started b.wav", "finished b.wav"}));
  for (const QJsonObject& e : eventsNamed(events, "file")) {
    const QString path = e.value(QStringLiteral("path")).toString();
    EXPECT_TRUE(QDir::isAbsolutePath(path)) << path.toStdString();
    const QString state = e.value(QStringLiteral("state")).toString();
    if (state == QLatin1String("finished")) {
      const QString output = e.value(QStringLiteral("output")).toString();
      // Type 1 writes beside the source under the same base name. chopped(4) removes ".wav", so
      // "/…/a.wav" becomes "/…/a.mp3".
      EXPECT_EQ(output, path.chopped(4) + QStringLiteral(".mp3"));
      EXPECT_GT(QFileInfo(output).size(), 0);
    }
    if (state == QLatin1String("failed")) {
      const QString reason = e.value(QStringLiteral("reason")).toString();
      // The reason begins with the sentence for media that could not be read, then a newline, and
      // then the details.
      EXPECT_TRUE(reason.startsWith(kx::CauseTexts().sentence(kx::FailureCause::NotMedia) + QLatin1Char('\n')))
          << reason.toStdString();
    }
  }
  // Progress between them: how far the run is, and which files run.
  const QList<QJsonObject> progress = eventsNamed(events, "progress");
  ASSERT_FALSE(progress.isEmpty());
  // Every progress event carries the total of 3, a done count no higher than it, a percent from 0
  // to 100, and an array of the files running.
  for (const QJsonObject& p : progress) {
    EXPECT_EQ(p.value(QStringLiteral("total")).toInt(), 3);
    EXPECT_LE(p.value(QStringLiteral("done")).toInt(), 3);
    const int percent = p.value(QStringLiteral("percent")).toInt(-1);
    EXPECT_TRUE(percent >= 0 && percent <= 100) << percent;
    EXPECT_TRUE(p.value(QStringLiteral("running")).isArray());
  }
}

// A failed file's reason is the window's sentence, in the language the user's locale names.
TEST(CliJson, ReasonsAreTheWindowsSentencesInTheUsersLanguage) {
  struct Case {
    const char* locale;
    const char* language;  // the platform's name for it
  } cases[] = {{"C.UTF-8", "ENU"}, {"ja_JP.UTF-8", "JPN"}, {"ko_KR.UTF-8", "KOR"}, {"zh_CN.UTF-8", "CHS"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.locale);
    CliFolder cli;
    kxt::writeFile(cli.in(QStringLiteral("broken.wav")), "RIFF, but no sound at all");
    // LC_ALL overrides every other locale variable, so the child sees only this locale.
    cli.env.insert(QStringLiteral("LC_ALL"), QLatin1String(c.locale));
    const CliResult r = cli.run({QStringLiteral("convert"), QStringLiteral("--json"), QStringLiteral("--type"),
                                 QStringLiteral("1"), QStringLiteral("in/broken.wav")});
    EXPECT_EQ(r.exitCode, 1) << r.errText();
    TGlobalInfo texts;
    // Loads the language file chosen for that language from the program folder. This is where the
    // expected sentence comes from, so the test does not hard-code any translation.
    ASSERT_TRUE(kx::getLangeFile(
                    kx::chooseLanguagePaths(QLatin1String(c.language), cli.folder.programDir()).sLanguagePath, texts)
                    .ok);
    const QString sentence = kx::causeTexts(texts).sentence(kx::FailureCause::NotMedia);
    ASSERT_FALSE(sentence.isEmpty());
    const QList<QJsonObject> failed = eventsNamed(jsonLines(r.out), "file");
    // The only file produces two file events, "started" and "failed", and the reason is on the
    // second one.
    ASSERT_EQ(failed.size(), 2);
    EXPECT_TRUE(failed[1].value(QStringLiteral("reason")).toString().startsWith(sentence + QLatin1Char('\n')))
        << failed[1].value(QStringLiteral("reason")).toString().toStdString();
  }
}

// Ctrl+C or SIGTERM in the middle of a run: the finished output stays, the file being converted
// leaves nothing, and the status says so. A second Ctrl+C while it stops leaves nothing either.
TEST(CliSignals, StopKeepsFinishedOutputsAndLeavesNoPartialFile) {
  struct Case {
    const char* name;
    int signal;
    int times;
  } cases[] = {{"Ctrl+C", SIGINT, 1}, {"Ctrl+C twice", SIGINT, 2}, {"SIGTERM", SIGTERM, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CliFolder cli;
    ASSERT_TRUE(kxt::makeClip(cli.in(QStringLiteral("a.wav")), 1, false));
    // b.wav is 60 s long and type 3 converts at playback speed, so there is ample time to signal
    // in the middle of it.
    ASSERT_TRUE(kxt::makeClip(cli.in(QStringLiteral("b.wav")), 60, false));
    const auto p = cli.start({QStringLiteral("convert"), QStringLiteral("--json"), QStringLiteral("--type"),
                              QStringLiteral("3"), QStringLiteral("--at-once"), QStringLiteral("1"),
                              QStringLiteral("in/a.wav"), QStringLiteral("in/b.wav")});
    // b.wav is being converted: a's output is whole and b's partial output is there.
    QByteArray out;
    // The path b's output is written under while it is being converted.
    const QString partial = kx::partialOutputPath(cli.in(QStringLiteral("b_rt.mp3")));
    // stdout is drained on every poll, so the part read here is kept in out and put back in front
    // of the rest once the program ends.
    ASSERT_TRUE(kxt::waitUntil(
        [&] {
          out += p->readAllStandardOutput();
          return out.contains("\"state\":\"finished\"") && QFileInfo(partial).size() > 0;
        },
        60000))
        << out.toStdString();
    // For the "twice" case both signals are sent back to back, so the second one arrives while the
    // first stop is still under way.
    for (int i = 0; i < c.times; ++i) ::kill(pid_t(p->processId()), c.signal);
    CliResult r = CliFolder::finish(*p);
    r.out.prepend(out);
    EXPECT_EQ(r.exitCode, 130) << r.errText();
    EXPECT_GT(QFileInfo(cli.in(QStringLiteral("a_rt.mp3"))).size(), 0);
    // Neither the final name nor the partial file of b may remain, while a's finished output is
    // kept.
    EXPECT_FALSE(QFileInfo::exists(cli.in(QStringLiteral("b_rt.mp3"))));
    EXPECT_EQ(partialsUnder(cli.folder.root()), QStringList());
    const QList<QJsonObject> events = jsonLines(r.out);
    // The file that was cut off ends as "stopped", not "failed", and the summary marks the run as
    // stopped.
    EXPECT_EQ(eventsNamed(events, "file").last().value(QStringLiteral("state")).toString(), QStringLiteral("stopped"));
    EXPECT_EQ(events.last(), QJsonObject({{QStringLiteral("event"), QStringLiteral("summary")},
                                          {QStringLiteral("finished"), 1},
                                          {QStringLiteral("failed"), 0},
                                          {QStringLiteral("stopped"), true}}));
  }
}

// Ctrl+C while PDF pages are rendered: the working folder and the unfinished pages go.
TEST(CliSignals, StopInAPdfRunLeavesNoWorkingFolderAndNoPages) {
  CliFolder cli;
  // A4 pages at 600 dpi: each takes the renderer a second or so.
  ASSERT_TRUE(kxt::makePdf(cli.in(QStringLiteral("Big.pdf")), 12, 595, 842));
  const auto p =
      cli.start({QStringLiteral("pdf"), QStringLiteral("--dpi"), QStringLiteral("600"), QStringLiteral("in")});
  // Waits until the first page image appears in the working folder, which shows that rendering is
  // under way.
  ASSERT_TRUE(kxt::waitUntil([&] { return !tree(cli.workFolder()).filter(QStringLiteral(".png")).isEmpty(); }, 60000));
  ::kill(pid_t(p->processId()), SIGINT);
  const CliResult r = CliFolder::finish(*p);
  EXPECT_EQ(r.exitCode, 130) << r.errText();
  EXPECT_FALSE(QFileInfo::exists(cli.workFolder()));
  // No output folder for Big.pdf may remain, so the pages already made are removed along with the
  // working folder.
  EXPECT_EQ(tree(cli.folder.root() + QStringLiteral("in")), QStringList({"Big.pdf"}));
  // Without --json or a terminal the report is plain, and its summary text marks the stop with
  // "(stopped)".
  EXPECT_TRUE(r.out.contains("(stopped)")) << r.out.toStdString();
}

// Two runs that would write the same partial output: the second fails that file, and the first
// keeps converting.
TEST(CliTwoRuns, ASecondRunNeverTakesThePartialOutputOfTheFirst) {
  CliFolder cli;
  ASSERT_TRUE(kxt::makeClip(cli.in(QStringLiteral("b.wav")), 60, false));
  const QStringList args{QStringLiteral("convert"), QStringLiteral("--type"), QStringLiteral("3"),
                         QStringLiteral("in/b.wav")};
  const auto first = cli.start(args);
  // Both runs would write b's output to this same partial path.
  const QString partial = kx::partialOutputPath(cli.in(QStringLiteral("b_rt.mp3")));
  ASSERT_TRUE(kxt::waitUntil([&] { return QFileInfo(partial).size() > 0; }, 60000));
  // The second run starts while the first is still writing.
  const CliResult second = cli.run(args);
  // The second run fails that file, giving exit 1 and the reason on stdout. It does not touch the
  // partial file, which is still there and the first run keeps running.
  EXPECT_EQ(second.exitCode, 1) << second.errText();
  EXPECT_TRUE(second.out.contains("Another program writes this file now")) << second.out.toStdString();
  EXPECT_EQ(first->state(), QProcess::Running);
  EXPECT_TRUE(QFileInfo::exists(partial));
  ::kill(pid_t(first->processId()), SIGINT);
  EXPECT_EQ(CliFolder::finish(*first).exitCode, 130);
  EXPECT_FALSE(QFileInfo::exists(partial));
}

// Another copy of Korvex renders PDFs in the working folder: the run says so and waits for it.
TEST(CliTwoRuns, APdfRunWaitsForTheWorkingFolderOfAnotherCopy) {
  CliFolder cli;
  ASSERT_TRUE(kxt::makePdf(cli.in(QStringLiteral("doc.pdf")), 2));
  QDir().mkpath(cli.workFolder());
  QProcess holder;
  // A helper program, named by a macro the test is compiled with, holds the working folder on
  // behalf of another copy. Its first output is taken as the sign that it holds the folder.
  holder.start(QStringLiteral(KORVEX_LOCK_HOLDER), {cli.workFolder()});
  ASSERT_TRUE(holder.waitForReadyRead(10000));
  const auto p =
      cli.start({QStringLiteral("pdf"), QStringLiteral("--dpi"), QStringLiteral("72"), QStringLiteral("in")});
  QByteArray err;
  ASSERT_TRUE(kxt::waitUntil(
      [&] {
        err += p->readAllStandardError();
        // The run says on stderr that it is waiting.
        return err.contains("waiting until it has ended");
      },
      30000));
  // No pages are made while the folder is held.
  EXPECT_FALSE(QFileInfo::exists(cli.in(QStringLiteral("doc"))));
  // Once the holder is killed, the run goes on and finishes normally, with exit 0.
  holder.kill();
  holder.waitForFinished();
  const CliResult r = CliFolder::finish(*p);
  EXPECT_EQ(r.exitCode, 0) << r.errText();
  EXPECT_TRUE(QFileInfo::exists(cli.in(QStringLiteral("doc/002.png"))));
  EXPECT_FALSE(QFileInfo::exists(cli.workFolder()));
}

// No run above has a display; this one even asks Qt for X11, which a program that drew
// anything could not reach.
TEST(CliWindowless, RunsWithNoDisplayAtAll) {
  CliFolder cli;
  // Qt is told to use X11, and XDG_RUNTIME_DIR is removed as well. Both commands must still exit
  // with 0, which they can only do if they never try to open a display.
  cli.env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
  cli.env.remove(QStringLiteral("XDG_RUNTIME_DIR"));
  ASSERT_TRUE(kxt::makeClip(cli.in(QStringLiteral("a.wav")), 1, false));
  ASSERT_TRUE(kxt::makePdf(cli.in(QStringLiteral("doc.pdf")), 1));
  for (const QStringList& args : {QStringList{QStringLiteral("convert"), QStringLiteral("--type"), QStringLiteral("1"),
                                              QStringLiteral("in/a.wav")},
                                  QStringList{QStringLiteral("pdf"), QStringLiteral("--dpi"), QStringLiteral("72"),
                                              QStringLiteral("in/doc.pdf")}}) {
    const CliResult r = cli.run(args);
    EXPECT_EQ(r.exitCode, 0) << r.errText();
  }
  EXPECT_TRUE(QFileInfo::exists(cli.in(QStringLiteral("a.mp3"))));
  EXPECT_TRUE(QFileInfo::exists(cli.in(QStringLiteral("doc/001.png"))));
}

// On a terminal: one progress line redrawn in place, a line for each file that ends.
TEST(CliTerminal, RedrawsOneProgressLine) {
  CliFolder cli;
  ASSERT_TRUE(kxt::makeClip(cli.in(QStringLiteral("a.wav")), 1, false));
  ASSERT_TRUE(kxt::makeClip(cli.in(QStringLiteral("b.wav")), 1, false));
  int terminal = -1;
  int program = -1;
  // openpty gives two ends of a pseudo-terminal. The program's end becomes the child's stdout, so
  // the program sees a terminal, and the test reads what it draws from the other end.
  ASSERT_EQ(::openpty(&terminal, &program, nullptr, nullptr, nullptr), 0);
  ::fcntl(terminal, F_SETFL, ::fcntl(terminal, F_GETFL) | O_NONBLOCK);
  QProcess p;
  p.setProcessEnvironment(cli.env);
  p.setWorkingDirectory(cli.folder.root());
  // dup2 runs in the child before the program starts, replacing only stdout. stderr still goes to
  // QProcess, which reads it for the failure message.
  p.setChildProcessModifier([program] { ::dup2(program, STDOUT_FILENO); });
  p.start(cli.program, {QStringLiteral("convert"), QStringLiteral("--type"), QStringLiteral("1"),
                        QStringLiteral("--at-once"), QStringLiteral("1"), QStringLiteral("in")});
  QByteArray shown;
  // Reads until read returns 0 or less, which happens when no data is waiting on the non-blocking
  // end.
  const auto read = [&] {
    char buffer[4096];
    ssize_t n = 0;
    while ((n = ::read(terminal, buffer, sizeof buffer)) > 0) shown.append(buffer, n);
  };
  // The terminal is read while the program runs, so its buffer never fills up and holds the
  // program back.
  EXPECT_TRUE(kxt::waitUntil(
      [&] {
        read();
        return p.state() == QProcess::NotRunning;
      },
      120000));
  // One last read after the program ends, to collect what it wrote just before exiting.
  read();
  ::close(program);
  ::close(terminal);
  EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
  EXPECT_TRUE(shown.contains("\r\x1b[K")) << shown.toStdString();
  // "[1/2] 50%" is drawn once the first of the two files has finished.
  EXPECT_TRUE(shown.contains("[1/2] 50%")) << shown.toStdString();
  EXPECT_TRUE(shown.contains("finished: ")) << shown.toStdString();
  EXPECT_TRUE(shown.contains("2 finished, 0 failed")) << shown.toStdString();
}

// Bash's completion: the commands, each command's options, and the type ids as the program
// itself lists them.
TEST(CliCompletion, CompletesCommandsOptionsAndTypeIds) {
  CliFolder cli;
  struct Case {
    // The words the user typed, with the last one being the word being completed. An empty string
    // stands for an empty word after a space.
    QStringList words;  // the line, the word being completed last
    const char* offered;
  } cases[] = {
      {{QStringLiteral("c")}, "convert"},
      {{QStringLiteral("")}, "types convert pdf watch --help --version"},
      {{QStringLiteral("watch"), QStringLiteral("--s")}, "--subfolders"},
      {{QStringLiteral("pdf"), QStringLiteral("--")},
       "--json --help --png --jpeg --dpi --with-pdf-name --out --at-once"},
      {{QStringLiteral("convert"), QStringLiteral("--t")}, "--type"},
      {{QStringLiteral("convert"), QStringLiteral("--type"), QStringLiteral("")}, "1 2 3 4"},
  };
  for (const Case& c : cases) {
    // The program path comes first, as it does on a real command line.
    QStringList words{cli.program};
    words << c.words;
    QString line;
    // Each word is put in single quotes, so an empty word is kept as an element of the array.
    for (const QString& w : words) line += QLatin1Char('\'') + w + QStringLiteral("' ");
    // Sources the completion script from the source tree and sets COMP_WORDS and COMP_CWORD to the
    // index of the last word. It then calls _korvex_cli and prints COMPREPLY.
    const QString script = QStringLiteral("source '" KORVEX_SOURCE_DIR
                                          "/dist/korvex-cli.bash'; COMP_WORDS=(%1); "
                                          "COMP_CWORD=%2; _korvex_cli; echo \"${COMPREPLY[*]}\"")
                               .arg(line)
                               .arg(words.size() - 1);
    QProcess bash;
    // The environment of this program folder is passed on, so any type ids the script gets come
    // from this folder's catalogue.
    bash.setProcessEnvironment(cli.env);
    bash.start(QStringLiteral("bash"), {QStringLiteral("-c"), script});
    ASSERT_TRUE(bash.waitForFinished(30000));
    // The offered words must match exactly and in order, once the trailing newline from echo is
    // trimmed.
    EXPECT_EQ(QString::fromUtf8(bash.readAllStandardOutput()).trimmed(), QLatin1String(c.offered))
        << c.words.join(QLatin1Char(' ')).toStdString();
  }
}
