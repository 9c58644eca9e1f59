// korvex-cli's own pieces, called directly: its command line and its three reports.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QFile>
#include <QJsonDocument>

#include "cli/CliOptions.h"
#include "cli/CliReport.h"

using kx::cli::Command;
using kx::cli::FileEvent;
using kx::cli::FileState;
using kx::cli::Options;
using kx::cli::Progress;

namespace {

// Prepends the program name as the first argument, builds each argument's bytes with
// QFile::encodeName, and passes "/work/here" as the working folder. Relative paths in these tests
// are resolved against that folder, so "in" comes back as "/work/here/in" and "../out" as
// "/work/out".
Options parse(const QStringList& args) {
  QStringList all{QStringLiteral("korvex-cli")};
  all << args;
  QList<QByteArray> bytes;
  for (const QString& a : all) bytes << QFile::encodeName(a);
  return kx::cli::parseArguments(all, bytes, QStringLiteral("/work/here"));
}

// Reads C strings up to the first null. A Case's unlisted args slots are zero-filled by aggregate
// initialisation, so {"types"} gives one word and {} gives an empty list.
QStringList strings(const char* const* items) {
  QStringList out;
  for (; *items; ++items) out << QString::fromUtf8(*items);
  return out;
}

}  // namespace

// What each command line comes to: the command and its choice, or the usage error said.
TEST(CliOptions, ReadsEachCommandOrSaysWhatIsWrong) {
  // The command is checked even when the line is refused. An unknown option gives Command::None
  // ("pdf --colour"), while a known command with a wrong value keeps its command ("types a.wav"
  // stays Types).
  struct Case {
    const char* args[10];
    Command command;
    const char* error;  // a part of the usage error; "" for none
  } cases[] = {
      {{"types"}, Command::Types, ""},
      {{"types", "--json"}, Command::Types, ""},
      {{"convert", "--type", "To MP3", "a.wav"}, Command::Convert, ""},
      {{"convert", "a.wav", "--type=1", "--out", "out", "--at-once", "3"}, Command::Convert, ""},
      {{"pdf", "--jpeg", "--dpi", "72", "--with-pdf-name", "docs"}, Command::Pdf, ""},
      {{"pdf", "--dpi", "0", "--", "-odd.pdf"}, Command::Pdf, ""},
      {{}, Command::None, "No command given"},
      {{"package", "a.mp4"}, Command::None, "Unknown command: package"},
      {{"types", "a.wav"}, Command::Types, "types takes no files"},
      {{"types", "--out", "x"}, Command::Types, "types takes no --out"},
      {{"convert", "a.wav"}, Command::Convert, "convert needs --type NAME"},
      {{"convert", "--type", "1"}, Command::Convert, "No files or folders given"},
      {{"convert", "--type", "1", "--png", "a.wav"}, Command::Convert, "convert takes no --png"},
      {{"convert", "--type", "1", "--at-once", "0", "a.wav"}, Command::Convert, "--at-once takes a number"},
      {{"pdf", "--png", "--jpeg", "a.pdf"}, Command::Pdf, "cannot be given together"},
      {{"pdf", "--dpi", "high", "a.pdf"}, Command::Pdf, "--dpi takes a number"},
      {{"pdf", "--out", " ", "a.pdf"}, Command::Pdf, "--out names no folder"},
      {{"pdf", "--colour", "a.pdf"}, Command::None, "Unknown option 'colour'"},
      {{"watch", "--type", "1", "--subfolders", "--existing", "in"}, Command::Watch, ""},
      {{"watch", "--pdf", "--jpeg", "--dpi", "72", "in"}, Command::Watch, ""},
      {{"watch", "in"}, Command::Watch, "watch needs --type NAME or --pdf"},
      {{"watch", "--type", "1", "--pdf", "in"}, Command::Watch, "watch needs --type NAME or --pdf"},
      {{"watch", "--type", "1", "--dpi", "72", "in"}, Command::Watch, "watch takes --dpi only with --pdf"},
      {{"watch", "--type", "1", "in", "other"}, Command::Watch, "watch takes one folder"},
      {{"convert", "--type", "1", "--existing", "a.wav"}, Command::Convert, "convert takes no --existing"},
  };
  // Each line is parsed on its own, and the joined words are put into any failure message so the
  // failing case can be found.
  for (const Case& c : cases) {
    const QStringList args = strings(c.args);
    const Options o = parse(args);
    const std::string line = args.join(QLatin1Char(' ')).toStdString();
    EXPECT_EQ(o.command, c.command) << line;
    // The error is matched as a substring, so a case only gives the distinctive part of the
    // message. An empty expectation demands no error at all.
    if (*c.error)
      EXPECT_TRUE(o.error.contains(QString::fromUtf8(c.error))) << line << ": " << o.error.toStdString();
    else
      EXPECT_TRUE(o.error.isEmpty()) << line << ": " << o.error.toStdString();
  }
}

TEST(CliOptions, TakesTheChoiceAndMakesPathsAbsolute) {
  // The type name " To MP3 " has spaces around it, the output folder is relative, and one input is
  // relative while the other is absolute.
  Options o = parse({QStringLiteral("convert"), QStringLiteral("--type"), QStringLiteral(" To MP3 "),
                     QStringLiteral("--out"), QStringLiteral("../out"), QStringLiteral("--at-once"),
                     QStringLiteral("2"), QStringLiteral("in"), QStringLiteral("/abs/a.wav")});
  // Surrounding spaces are trimmed from the type name.
  EXPECT_EQ(o.type, QStringLiteral("To MP3"));
  EXPECT_EQ(o.out, QStringLiteral("/work/out"));
  EXPECT_EQ(o.atOnce, 2);
  // Paths come back as bytes. The relative "in" is joined to the working folder, and "/abs/a.wav"
  // is kept as it is.
  EXPECT_EQ(o.paths, QList<QByteArray>({"/work/here/in", "/abs/a.wav"}));
  EXPECT_FALSE(o.json);

  // A bare pdf command shows the defaults: PNG pages, 300 dpi, no PDF name in page names, no
  // output folder, and an at-once value of 0.
  o = parse({QStringLiteral("pdf"), QStringLiteral("docs")});
  EXPECT_EQ(o.image, kx::PdfImageType::Png);
  EXPECT_EQ(o.dpi, 300);
  EXPECT_FALSE(o.withPdfName);
  EXPECT_TRUE(o.out.isEmpty());
  EXPECT_EQ(o.atOnce, 0);
  o = parse({QStringLiteral("pdf"), QStringLiteral("--json"), QStringLiteral("--jpeg"), QStringLiteral("--dpi"),
             QStringLiteral("600"), QStringLiteral("--with-pdf-name"), QStringLiteral("a.pdf")});
  EXPECT_TRUE(o.json);
  EXPECT_EQ(o.image, kx::PdfImageType::Jpeg);
  EXPECT_EQ(o.dpi, 600);
  EXPECT_TRUE(o.withPdfName);

  // --help and --version go with any command, or none.
  for (const QStringList& args :
       {QStringList{QStringLiteral("--help")}, QStringList{QStringLiteral("pdf"), QStringLiteral("-h")},
        QStringList{QStringLiteral("--version")}}) {
    // Each of these lines must be accepted with no error and set help or version. "-h" is taken as
    // the short form of --help, even after a command.
    o = parse(args);
    EXPECT_TRUE(o.error.isEmpty()) << args.join(QLatin1Char(' ')).toStdString();
    EXPECT_TRUE(o.help || o.version);
  }
}

// A name that is not valid text keeps its bytes, as the system gave them.
TEST(CliOptions, KeepsTheBytesOfNamesThatAreNotText) {
  // The name contains a byte that the test treats as not valid text. Its decoded QString need not
  // turn back into the same bytes, so the expected path can only match if parseArguments takes
  // paths from the byte list rather than re-encoding the strings.
  const QByteArray odd("/in/clip-\xff.wav");
  const QStringList all{QStringLiteral("korvex-cli"), QStringLiteral("convert"), QStringLiteral("--type"),
                        QStringLiteral("1"), QFile::decodeName(odd)};
  const QList<QByteArray> bytes{"korvex-cli", "convert", "--type", "1", odd};
  // With "/" as the working folder, an absolute path passes through unchanged.
  EXPECT_EQ(kx::cli::parseArguments(all, bytes, QStringLiteral("/")).paths, QList<QByteArray>({odd}));
}

TEST(CliOptions, HelpNamesEveryCommandAndLeavesPackagingToTheWindow) {
  // Each listed fragment must appear somewhere in the help text. This covers every command and
  // option, the exit status section including 130, and the note on what stays in the window.
  const QString help = kx::cli::helpText(nullptr);
  for (const char* part :
       {"types [--json]", "convert --type NAME", "pdf FILE|FOLDER", "watch FOLDER", "--subfolders", "--existing",
        "--at-once N", "--dpi N", "--with-pdf-name", "Exit status", "130", "stays in the window", "playback medium"})
    EXPECT_TRUE(help.contains(QString::fromUtf8(part))) << part;
  // KORVEX_VERSION is a macro the test is compiled with, so the expected version line follows the
  // build.
  EXPECT_EQ(kx::cli::versionText(), QStringLiteral("korvex-cli " KORVEX_VERSION "\n"));
}

// Each event of a run as one JSON object on a line of its own.
TEST(CliReport, JsonGivesOneObjectPerLine) {
  // A QBuffer stands in for stdout, so every byte the report writes can be compared exactly.
  QBuffer out;
  out.open(QIODevice::WriteOnly);
  const auto report = kx::cli::makeReport(kx::cli::ReportKind::Json, out);
  // The map given to started is merged into the start object beside "files". Keys come out in
  // alphabetical order, as QJsonObject keeps them.
  report->started({{{QStringLiteral("command"), QStringLiteral("pdf")}}, 2});
  // An empty output and an empty reason are left out of the file object rather than written as
  // empty strings.
  report->file({FileState::Started, QStringLiteral("/in/a.pdf"), {}, {}});
  report->progress({0, 2, 25, {{QStringLiteral("/in/a.pdf"), 50}}, QStringLiteral("0:10 left")});
  // The newline inside the reason is escaped as \n in the JSON, so the event still fits on one
  // line.
  report->file({FileState::Failed, QStringLiteral("/in/a.pdf"), {}, QStringLiteral("The PDF is damaged.\n/in/a.pdf")});
  report->file({FileState::Finished, QStringLiteral("/in/b.pdf"), QStringLiteral("/in/b"), {}});
  // The fields are finished, failed, stopped and the summary text. The JSON summary keeps only the
  // three counts and drops the text.
  report->finished({1, 1, false, QStringLiteral("1 finished, 1 failed")});
  // Six events, each ending in a newline, split into seven parts. The last part is empty, which
  // proves the output ends with a line end.
  const QList<QByteArray> lines = out.data().split('\n');
  ASSERT_EQ(lines.size(), 7);
  EXPECT_TRUE(lines.last().isEmpty());
  const char* expected[] = {
      R"({"command":"pdf","event":"start","files":2})",
      R"({"event":"file","path":"/in/a.pdf","state":"started"})",
      R"({"done":0,"event":"progress","percent":25,"running":[{"path":"/in/a.pdf","percent":50}],"timeLeft":"0:10 left","total":2})",
      R"({"event":"file","path":"/in/a.pdf","reason":"The PDF is damaged.\n/in/a.pdf","state":"failed"})",
      R"({"event":"file","output":"/in/b","path":"/in/b.pdf","state":"finished"})",
      R"({"event":"summary","failed":1,"finished":1,"stopped":false})",
  };
  for (int i = 0; i < 6; ++i) EXPECT_EQ(lines[i], QByteArray(expected[i]));
}

// Piped without --json: a line for each file that ends and the summary, nothing else.
TEST(CliReport, PlainGivesALinePerFileEnd) {
  QBuffer out;
  out.open(QIODevice::WriteOnly);
  // The plain report prints nothing for started, for a file that starts, or for progress. Only
  // file ends and the summary reach the output.
  const auto report = kx::cli::makeReport(kx::cli::ReportKind::Plain, out);
  report->started({{}, 3});
  report->file({FileState::Started, QStringLiteral("/in/a.wav"), {}, {}});
  report->progress({0, 3, 10, {}, {}});
  report->file({FileState::Finished, QStringLiteral("/in/a.wav"), QStringLiteral("/in/a.mp3"), {}});
  // The newline in the reason is written as " | ", so each file end still takes exactly one line.
  report->file(
      {FileState::Failed, QStringLiteral("/in/b.wav"), {}, QStringLiteral("The file is damaged.\nb.wav: bad")});
  report->file({FileState::Stopped, QStringLiteral("/in/c.wav"), {}, {}});
  // The summary's own text is printed unchanged, followed by a newline.
  report->finished({1, 1, true, QStringLiteral("1 finished, 1 failed (stopped)")});
  EXPECT_EQ(out.data(),
            "finished: /in/a.wav -> /in/a.mp3\n"
            "failed: /in/b.wav: The file is damaged. | b.wav: bad\n"
            "stopped: /in/c.wav\n"
            "1 finished, 1 failed (stopped)\n");
}

// On a terminal the progress line is redrawn in place; a file that ends gets a line above it.
TEST(CliReport, TerminalRedrawsOneProgressLine) {
  QBuffer out;
  out.open(QIODevice::WriteOnly);
  // The last argument is the terminal width in columns.
  const auto report = kx::cli::makeReport(kx::cli::ReportKind::Terminal, out, 80);
  report->started({{}, 2});
  // The first progress line needs no clearing sequence because nothing has been drawn yet. A
  // running file is shown by its base name and percent, and the time left is added only when it is
  // given.
  report->progress({0, 2, 20, {{QStringLiteral("/in/a.wav"), 40}}, {}});
  report->progress({0, 2, 30, {{QStringLiteral("/in/a.wav"), 60}}, QStringLiteral("0:05 left")});
  // A file end clears the line with "\r\x1b[K", prints the file line with a newline, and then
  // redraws the last progress line below it.
  report->file({FileState::Finished, QStringLiteral("/in/a.wav"), QStringLiteral("/in/a.mp3"), {}});
  // The summary replaces the progress line and ends with a newline, which leaves the cursor on a
  // fresh line.
  report->finished({2, 0, false, QStringLiteral("2 finished, 0 failed")});
  EXPECT_EQ(out.data(),
            "[0/2] 20% | a.wav 40%"
            "\r\x1b[K[0/2] 30% | a.wav 60% | 0:05 left"
            "\r\x1b[Kfinished: /in/a.wav -> /in/a.mp3\n[0/2] 30% | a.wav 60% | 0:05 left"
            "\r\x1b[K2 finished, 0 failed\n");
  // Never wider than the terminal: a wrapped line could not be redrawn.
  Progress wide{1, 9, 50, {}, {}};
  // Six long names, each with its own percent, make the full progress line far wider than 40
  // columns.
  for (int i = 0; i < 6; ++i) wide.running << kx::cli::RunningFile{QStringLiteral("/in/a-long-name-%1.wav").arg(i), i};
  // For a width of 40 the line is cut to 39 characters, one short of the width. A width of 0 means
  // no limit, so the whole line, over 100 characters, is kept.
  EXPECT_EQ(kx::cli::progressLine(wide, 40).size(), 39);
  EXPECT_GT(kx::cli::progressLine(wide, 0).size(), 100);
}

TEST(CliReport, KindFollowsJsonAndTheTerminal) {
  using kx::cli::ReportKind;
  // JSON is chosen whenever --json is given, whatever the output is. Otherwise a terminal gets the
  // redrawn report and anything else gets plain lines.
  EXPECT_EQ(kx::cli::reportKind(true, true), ReportKind::Json);
  EXPECT_EQ(kx::cli::reportKind(true, false), ReportKind::Json);
  EXPECT_EQ(kx::cli::reportKind(false, true), ReportKind::Terminal);
  EXPECT_EQ(kx::cli::reportKind(false, false), ReportKind::Plain);
}
