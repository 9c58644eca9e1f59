/*
 * Drives the packaging tab of a PackWindow end to end. prepareMedium puts a medium on the stick
 * whose tools/Scramble records each call's arguments and answers with set exit codes; start opens
 * the window; runToEnd starts a run and waits until it is over. Tests then compare the recorded
 * calls, the log (lines joined by CR LF) and the tab's controls. They cover detection, stream and
 * folder arguments, exit codes, path limits, odd names, refused runs, stopping mid-run, and a tool
 * that outlives the closed window.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QScrollBar>
#include <QTextCursor>
#include <QTimer>

#include "packaging/PackagingHarness.h"
#include "support/TabControls.h"
#include "util/DropRules.h"

using kxt::PackWindow;

namespace {

// The English texts the tab puts in log lines and dialogs, used to build the expected log.
const QString kFailed = QStringLiteral("Packaging failed");
const QString kTooLong = QStringLiteral("The output file name is too long");
const QString kNotFound = QStringLiteral("File not found");
const QString kNoFolder = QStringLiteral(
    "No output folder is set. Please recognise the playback USB memory or choose another output folder.");

// Builds the seven arguments the recording tool sees for one call: the tool path on the stick, the
// fixed -view=no, the output folder, the three yes/no switches, and the input path last.
QStringList expectedArgv(const PackWindow& w, const QString& folder, const char* name, const char* body,
                         const char* stream, const QString& input) {
  return {w.stick + QStringLiteral("tools/Scramble"),
          QStringLiteral("-view=no"),
          QStringLiteral("-folder=") + folder,
          QStringLiteral("-name=") + QLatin1String(name),
          QStringLiteral("-body=") + QLatin1String(body),
          QStringLiteral("-stream=") + QLatin1String(stream),
          input};
}

}  // namespace

TEST(PackagingRun, ArgumentsForDetectionAndStreamAndTheMediumRecognisedByTheRun) {
  PackWindow w;
  w.prepareMedium();
  w.start();
  PackagingTab& t = w.tab();
  const QString clip = w.input(QStringLiteral("clip.mp4"));
  const QString doc = w.input(QStringLiteral("doc.pdf"));

  // No recognition yet: the run recognises the medium itself, so the standard folder is known.
  t.addInputFile(clip);
  t.addInputFile(doc);
  kxt::runToEnd(t);
  const QString content = w.stick + QStringLiteral("Content");
  EXPECT_EQ(kxt::ediContent(t)->text(), content);
  EXPECT_EQ(kxt::lblPVIDSerial(t)->text(), QStringLiteral("1A2B-3C4D-S&0042"));
  ASSERT_EQ(w.calls().size(), 2);
  // With automatic detection on, both the clip and the PDF get yes for name and body, and both go
  // to the Content folder found by the run's own recognition.
  EXPECT_EQ(w.calls().at(0), expectedArgv(w, content, "yes", "yes", "no", clip));
  EXPECT_EQ(w.calls().at(1), expectedArgv(w, content, "yes", "yes", "no", doc));

  // With TV stream on and MyContent chosen, only the clip gets -stream=yes; the PDF keeps no.
  kxt::chkTVStream(t)->setChecked(true);
  kxt::raMyContent(t)->setChecked(true);
  t.addInputFile(clip);
  t.addInputFile(doc);
  kxt::runToEnd(t);
  ASSERT_EQ(w.calls().size(), 4);
  EXPECT_EQ(w.calls().at(2), expectedArgv(w, w.stick + QStringLiteral("MyContent"), "yes", "yes", "yes", clip));
  EXPECT_EQ(w.calls().at(3), expectedArgv(w, w.stick + QStringLiteral("MyContent"), "yes", "yes", "no", doc));

  // Automatic detection off: a warning first; No stops, Yes packages without name and body.
  kxt::chkAutoDetection(t)->setChecked(false);
  t.addInputFile(clip);
  // The question is answered No first: no call is made and the count stays at four.
  w.dialogs.yes = false;
  kxt::runToEnd(t);
  EXPECT_EQ(w.dialogs.messages.last(),
            QStringLiteral("Automatic detection is off. Convert with the current settings?"));
  EXPECT_EQ(w.calls().size(), 4);
  w.dialogs.yes = true;
  kxt::runToEnd(t);
  ASSERT_EQ(w.calls().size(), 5);
  // Answered Yes, the clip goes with name and body set to no, and its log line says Copyed instead
  // of Converted.
  EXPECT_EQ(w.calls().at(4), expectedArgv(w, w.stick + QStringLiteral("MyContent"), "no", "no", "no", clip));
  EXPECT_EQ(w.log(), QStringLiteral("[Converted] clip.mp4\r\n[Converted] doc.pdf\r\n[Converted] clip.mp4\r\n"
                                    "[Converted] doc.pdf\r\n[Copyed]    clip.mp4"));
  // After a run the input list is empty, the second page of PageControl3 is in front, Image2 is
  // hidden and the progress text is cleared.
  EXPECT_EQ(kxt::mInputFiles(t)->toPlainText(), QString());
  EXPECT_EQ(kxt::PageControl3(t)->currentIndex(), 1);
  EXPECT_FALSE(kxt::Image2(t)->isVisible());
  EXPECT_EQ(kxt::lblMessage(t)->text(), QString());
}

TEST(PackagingRun, ExitCodesBlankLinesAndAToolThatCannotStart) {
  PackWindow w;
  w.prepareMedium();
  w.start();
  PackagingTab& t = w.tab();
  // Exit codes answer the calls in turn and only 1 counts as packaged, so b gets 0, c gets 3, and
  // both fail.
  w.setExitCodes("1\n0\n3\n");
  const QString a = w.input(QStringLiteral("a.mp4"));
  const QString b = w.input(QStringLiteral("b.mp4"));
  const QString c = w.input(QStringLiteral("c.mp4"));
  // A line with a trailing blank and a missing file name no file: each says so in the log.
  const QString missing = w.folder.root() + QStringLiteral("in/missing.mp4");
  // Five lines: a; a with a trailing blank, which is not trimmed and so names no file and is
  // logged with its blank; b; the missing path; and c. The two lines without a file make no call,
  // which leaves three.
  kxt::mInputFiles(t)->setPlainText(a + u'\n' + a + QStringLiteral(" \n") + b + u'\n' + missing + u'\n' + c + u'\n');
  kxt::runToEnd(t);
  EXPECT_EQ(w.calls().size(), 3);
  EXPECT_EQ(w.log(), QStringLiteral("[Converted] a.mp4\r\n[Error:") + kNotFound + QStringLiteral("] ") + a +
                         QStringLiteral(" \r\n[Error:") + kFailed + QStringLiteral("] b.mp4\r\n[Error:") + kNotFound +
                         QStringLiteral("] ") + missing + QStringLiteral("\r\n[Error:") + kFailed +
                         QStringLiteral("] c.mp4"));

  // A tool that is no program: the file is logged as failed and the run goes on.
  kxt::writeFile(w.stick + QStringLiteral("tools/Scramble"), "not a program");
  // The tool now holds text that cannot be run, so the start fails without a recorded call.
  t.addInputFile(a);
  kxt::runToEnd(t);
  EXPECT_EQ(w.calls().size(), 3);
  EXPECT_TRUE(w.log().endsWith(QStringLiteral("\r\n[Error:") + kFailed + QStringLiteral("] a.mp4")));

  // The newest line is in view after a run, also when the log was scrolled up.
  w.form->PageControl1->setCurrentIndex(2);
  kxt::PageControl3(t)->setCurrentIndex(1);
  // Sixty-one lines of old text give the log room to scroll before the bar is put at the top.
  kxt::mScrnmbleLog(t)->setPlainText(QStringLiteral("old\n").repeated(60) + QStringLiteral("old"));
  QApplication::processEvents();
  QScrollBar* bar = kxt::mScrnmbleLog(t)->verticalScrollBar();
  bar->setValue(0);
  t.addInputFile(a);
  kxt::runToEnd(t);
  QApplication::processEvents();
  EXPECT_GT(bar->value(), 0);
  QTextCursor end(kxt::mScrnmbleLog(t)->document());
  end.movePosition(QTextCursor::End);
  // The run moved the bar down, and the cursor rectangle at the document's end lies inside the
  // viewport.
  EXPECT_TRUE(kxt::mScrnmbleLog(t)->viewport()->rect().contains(kxt::mScrnmbleLog(t)->cursorRect(end)));
}

TEST(PackagingRun, TheOutputPathLimitWithAsciiAndJapaneseNames) {
  PackWindow w;
  w.prepareMedium();
  w.start();
  PackagingTab& t = w.tab();
  t.btnUsbTypeCheckClick();
  ASSERT_EQ(w.form->st.GlobalInf->GetUsbInfo_Key(), QStringLiteral("k3y"));
  // A user folder whose length makes the predicted path of a name 199, and one a character longer.
  QString out199 = w.folder.root() + QStringLiteral("out");
  // Appending one character when needed makes 194 minus the folder length even, so markedBytes
  // comes out whole.
  if ((194 - out199.size()) % 2 != 0) out199 += u'o';
  // For a folder of 40 characters: 194 - 40 = 154, so markedBytes is 77 and the ASCII name is 64
  // x's plus .mp4.
  const int markedBytes = (194 - int(out199.size())) / 2;
  const QString ascii = QString(markedBytes - 13, u'x') + QStringLiteral(".mp4");
  // In that example the Japanese name takes 21 hiragana of three UTF-8 bytes each plus one y, 64
  // bytes in all. It matches the ASCII name in bytes but has fewer characters.
  const QString jp =
      QString((markedBytes - 13) / 3, QChar(0x3042)) + QString((markedBytes - 13) % 3, u'y') + QStringLiteral(".mp4");
  ASSERT_EQ(QString(ascii).toUtf8().size(), jp.toUtf8().size());
  const QString asciiPath = w.input(ascii);
  const QString jpPath = w.input(jp);
  kxt::raUserSet(t)->setChecked(true);

  // The first folder packages both names. The second, one character longer, refuses both before
  // calling the tool, so only two calls are recorded.
  for (const QString& folder : {out199, out199 + u'1'}) {
    kxt::ediUserSet(t)->setText(folder);
    t.addInputFile(asciiPath);
    t.addInputFile(jpPath);
    kxt::runToEnd(t);
  }
  ASSERT_EQ(w.calls().size(), 2);
  EXPECT_EQ(w.calls().at(0).value(2), QStringLiteral("-folder=") + out199);
  EXPECT_EQ(w.calls().at(0).last(), asciiPath);
  EXPECT_EQ(w.calls().at(1).last(), jpPath);
  // The Japanese name fails with the longer folder just like the ASCII one, so the limit goes by
  // UTF-8 bytes and not by characters.
  EXPECT_EQ(w.log(), QStringLiteral("[Converted] ") + ascii + QStringLiteral("\r\n[Converted] ") + jp +
                         QStringLiteral("\r\n[Error:") + kTooLong + QStringLiteral("] ") + ascii +
                         QStringLiteral("\r\n[Error:") + kTooLong + QStringLiteral("] ") + jp);
}

TEST(PackagingRun, NamesReachTheToolAsOneUnchangedArgument) {
  PackWindow w;
  w.prepareMedium();
  w.start();
  w.form->PageControl1->setCurrentIndex(2);
  PackagingTab& t = w.tab();
  const QStringList paths{w.input(QStringLiteral("a \"quoted\" name.mp4")), w.input(QStringLiteral("-dash.mp4")),
                          w.input(QStringLiteral("%1 percent %2.mp4")), w.input(QStringLiteral("new\nline.mp4"))};
  // The names hold a quote, a leading dash, percent placeholders and a line break, and are dropped
  // on the list's viewport.
  w.drop(kxt::mInputFiles(t)->viewport(), paths);
  EXPECT_EQ(t.inputPaths().size(), 4);
  kxt::runToEnd(t);
  ASSERT_EQ(w.calls().size(), 4);
  QStringList got;
  for (const QStringList& call : w.calls()) {
    // Each call has seven arguments: the quotes, the dash and the line break neither split an
    // argument nor add one.
    EXPECT_EQ(call.size(), 7);
    got << call.last();
  }
  QStringList want = paths;
  // Files run in the order sortDroppedPaths gives the dropped paths, so the expected list is
  // sorted the same way.
  kx::sortDroppedPaths(want);
  EXPECT_EQ(got, want);
  // The log keeps one line per file, the line break of a name shown as a sign.
  const QStringList lines = w.log().split(QStringLiteral("\r\n"));
  EXPECT_EQ(lines.size(), 4);
  // The name's line break is shown as the sign U+240A, so the four files still make four log
  // lines.
  EXPECT_TRUE(lines.contains(QStringLiteral("[Converted] new\u240Aline.mp4"))) << w.log().toStdString();
}

TEST(PackagingRun, ChecksBeforeTheRun) {
  PackWindow w;
  w.start();
  w.form->PageControl1->setCurrentIndex(2);
  PackagingTab& t = w.tab();
  const QString clip = w.input(QStringLiteral("clip.mp4"));

  // Blank input list.
  kxt::mInputFiles(t)->setPlainText(QStringLiteral(" \n \n"));
  // The log page is put in front to show that a refused run brings the input page, index 0, back.
  kxt::PageControl3(t)->setCurrentIndex(1);
  kxt::runToEnd(t);
  EXPECT_EQ(w.dialogs.messages, QStringList({"Please add the source files to convert first."}));
  EXPECT_EQ(kxt::mInputFiles(t)->toPlainText(), QString());
  EXPECT_EQ(kxt::PageControl3(t)->currentIndex(), 0);

  // No medium.
  t.addInputFile(clip);
  kxt::runToEnd(t);
  EXPECT_EQ(
      w.dialogs.messages.last(),
      QStringLiteral("The packaging tool was not found on the playback USB memory. Please check the USB memory."));
  EXPECT_EQ(kxt::mInputFiles(t)->toPlainText(), clip);

  // User folder: blank gets the focus; a stick that is not plugged in turns the text red.
  w.dialogs.messages.clear();
  kxt::raUserSet(t)->setChecked(true);
  kxt::ediUserSet(t)->setText(QStringLiteral("  "));
  kxt::runToEnd(t);
  EXPECT_TRUE(kxt::waitUntil([&] { return kxt::ediUserSet(t)->hasFocus(); }, 5000));
  EXPECT_EQ(kxt::ediUserSet(t)->palette().color(QPalette::Text),
            QApplication::palette(kxt::ediUserSet(t)).color(QPalette::Text));
  // Moving the focus away lets the next hasFocus check show that the tab gave it back to the
  // folder box.
  kxt::mInputFiles(t)->setFocus();
  const QString gone = QStringLiteral("/media/korvex-test-nobody/NO_STICK/Out");
  kxt::ediUserSet(t)->setText(gone);
  kxt::ediUserSet(t)->setCursorPosition(0);
  kxt::runToEnd(t);
  EXPECT_TRUE(kxt::waitUntil([&] { return kxt::ediUserSet(t)->hasFocus(); }, 5000));
  EXPECT_EQ(kxt::ediUserSet(t)->palette().color(QPalette::Text), QColor(Qt::red));
  // The cursor ends after the text, and a folder whose drive is missing brings no dialog.
  EXPECT_EQ(kxt::ediUserSet(t)->cursorPosition(), gone.size());
  EXPECT_TRUE(w.dialogs.messages.isEmpty());
  EXPECT_EQ(kxt::mInputFiles(t)->toPlainText(), clip);

  // A drive that is there brings the normal colour back (and the run then misses the medium).
  kxt::ediUserSet(t)->setText(w.folder.root() + QStringLiteral("out"));
  kxt::runToEnd(t);
  EXPECT_NE(kxt::ediUserSet(t)->palette().color(QPalette::Text), QColor(Qt::red));
  // The existing folder passes this check, and the one message after the clear is the
  // tool-not-found one again.
  EXPECT_EQ(w.dialogs.messages.size(), 1);
}

TEST(PackagingRun, DuringARunTheTabStaysLiveAndStopLetsTheRunningFileFinishOnly) {
  PackWindow w;
  w.prepareMedium();
  // The tool holds each call until the test lets it go.
  const QString go = w.records + QStringLiteral("/go");
  kxt::writeFile(w.records + QStringLiteral("/hold"), "");
  {
    QFile f(w.stick + QStringLiteral("tools/Scramble"));
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    QByteArray script = f.readAll();
    // The recording tool is rewritten in place so that, before exiting, it waits while the hold
    // file exists and go does not.
    script.replace("exit ${code",
                   "while [ -f \"$dir/hold\" ] && [ ! -f \"$dir/go\" ]; do sleep 0.05; done\nexit ${code");
    f.resize(0);
    f.write(script);
  }
  w.start();
  w.form->PageControl1->setCurrentIndex(2);
  PackagingTab& t = w.tab();
  const QString a = w.input(QStringLiteral("a.mp4"));
  const QString b = w.input(QStringLiteral("b.mp4"));
  t.addInputFile(a);
  t.addInputFile(b);

  QPushButton* start = kxt::btnScrambleStart(t);
  const QString caption = start->text();
  bool sawRun = false;
  bool stopping = false;
  // Queued to run once runToEnd is waiting. It checks the tab while the first call is held,
  // presses Stop, clears the log, and only then releases the tool.
  QTimer::singleShot(0, &t, [&] {
    sawRun = kxt::waitUntil([&] { return w.calls().size() == 1; }, 30000) && kxt::Image2(t)->isVisible() &&
             kxt::lblMessage(t)->text() == QStringLiteral("(1 / 2) a.mp4") && start->text() == QStringLiteral("Stop") &&
             start->isEnabled();
    t.btnScrambleStartClick();  // Stop: the tool is not cut off
    t.lblScrambleLogClearClick();
    // While stopping, the button is disabled and the engine still runs the held file.
    stopping = !start->isEnabled() && t.engine().running();
    // Writing go lets the held call exit. The log line for a is added after the clear, so it
    // survives.
    kxt::writeFile(go, "");
  });
  kxt::runToEnd(t);
  EXPECT_TRUE(sawRun);
  EXPECT_TRUE(stopping);
  // The running file was packaged; the next one was never started and stays in the list.
  EXPECT_EQ(w.calls().size(), 1);
  EXPECT_EQ(w.log(), QStringLiteral("[Converted] a.mp4"));
  // b was never started and stays in the list, and the button gets its caption back.
  EXPECT_EQ(kxt::mInputFiles(t)->toPlainText(), b);
  EXPECT_EQ(start->text(), caption);
  EXPECT_TRUE(start->isEnabled());
}

TEST(PackagingRun, EveryLineThatNamesSomethingIsAccountedForInTheLog) {
  PackWindow w;
  w.prepareMedium();
  w.start();
  PackagingTab& t = w.tab();
  const QString clip = w.input(QStringLiteral("clip.mp4"));
  const struct {
    QString line;
    bool packaged;
  } cases[] = {
      {clip, true},
      {w.folder.root() + QStringLiteral("in/gone.mp4"), false},  // a missing file
      {w.folder.root() + QStringLiteral("in"), false},           // a folder
      {QStringLiteral("in/clip.mp4"), false},                    // a relative path
      {QStringLiteral("\u3042.mp4"), false},
  };
  QString text;
  QStringList expected;
  for (const auto& c : cases) {
    text += c.line + QStringLiteral("\n\n  \n");  // blank lines name nothing and stay silent
    // A folder, a relative path and a bare name are logged as not found with the line as typed,
    // just like a missing file.
    expected << (c.packaged ? QStringLiteral("[Converted] clip.mp4")
                            : QStringLiteral("[Error:") + kNotFound + QStringLiteral("] ") + c.line);
  }
  kxt::mInputFiles(t)->setPlainText(text);
  kxt::runToEnd(t);
  ASSERT_EQ(w.calls().size(), 1);
  EXPECT_EQ(w.calls().at(0).last(), clip);
  // Only the clip reaches the tool, and the log holds one line per case in list order.
  EXPECT_EQ(w.log().split(QStringLiteral("\r\n")), expected);
  EXPECT_EQ(kxt::mInputFiles(t)->toPlainText(), QString());
}

TEST(PackagingRun, AnEmptyMediumFolderIsRefusedBeforeTheRun) {
  // A medium without a standard folder (six fields, no seventh), and one whose file has only
  // five fields, so the run's own recognition finds no medium at all.
  const struct {
    QStringList fields;
    bool myContent;
  } cases[] = {
      {{"S", "K", "A", "U", "D", "T"}, false},
      {{"S", "K", "A", "U", "D"}, true},
  };
  for (const auto& c : cases) {
    PackWindow w;
    w.prepareMedium();
    const kx::XorKeyResult table = kx::readXorKeyFile(w.table());
    ASSERT_TRUE(table.ok);
    // The information file is replaced by one built from the case's fields and the folder's key
    // table.
    kxt::writeFile(w.stick + QStringLiteral(".cfg/usbinformation"),
                   kx::buildMediumFile({0x1A2B, 0x3C4D, c.fields}, table.key));
    w.start();
    w.form->PageControl1->setCurrentIndex(2);
    PackagingTab& t = w.tab();
    // The six-field medium has no Content folder and the five-field one is never recognised, so
    // the box of the chosen radio button stays empty.
    QLineEdit* box = c.myContent ? kxt::ediMyContent(t) : kxt::ediContent(t);
    (c.myContent ? kxt::raMyContent(t) : kxt::raContent(t))->setChecked(true);
    t.addInputFile(w.input(QStringLiteral("clip.mp4")));
    kxt::runToEnd(t);
    // The run is refused with one message and the focus goes to the empty box. There is no call
    // and no log line, and the input list is kept.
    EXPECT_EQ(w.dialogs.messages, QStringList({kNoFolder})) << c.fields.size();
    EXPECT_TRUE(kxt::waitUntil([&] { return box->hasFocus(); }, 5000));
    EXPECT_TRUE(w.calls().isEmpty());
    EXPECT_EQ(w.log(), QString());
    EXPECT_EQ(kxt::mInputFiles(t)->toPlainText(), w.folder.root() + QStringLiteral("in/clip.mp4"));
  }
}

TEST(PackagingRun, ClosingTheWindowLetsThePackagingToolFinishItsFile) {
  kxt::ProgramFolder folder;
  const QString stick = folder.root() + QStringLiteral("media/STICK/");
  QDir().mkpath(stick);
  // The stick gets its information file from runMediumTool, encoded with the folder's key table.
  // The test needs that tool to end with 0.
  ASSERT_EQ(kxt::runMediumTool({QStringLiteral("write"),       stick,
                                QStringLiteral("--vid"),       QStringLiteral("1A2B"),
                                QStringLiteral("--pid"),       QStringLiteral("3C4D"),
                                QStringLiteral("--serial"),    QStringLiteral("S1"),
                                QStringLiteral("--key"),       QStringLiteral("k"),
                                QStringLiteral("--admin-pwd"), QStringLiteral("a"),
                                QStringLiteral("--user-pwd"),  QStringLiteral("u"),
                                QStringLiteral("--user-day"),  QStringLiteral("1"),
                                QStringLiteral("--user-time"), QStringLiteral("1"),
                                QStringLiteral("--table"),     kx::xorKeyFilePath(folder.configDir())}),
            0);
  // The tool tells its process id once it has started, waits until the test lets it go (a
  // minute at most), then writes its file.
  const QString records = folder.root() + QStringLiteral("records");
  QDir().mkpath(records);
  const QString tool = stick + QStringLiteral("tools/Scramble");
  // The script publishes its pid through a temporary file renamed into place, so it is never read
  // half written. It then waits for go for at most 1200 rounds of 0.05 s, about a minute, writes
  // packaged the same way and exits 1.
  kxt::writeFile(tool,
                 "#!/bin/sh\n"
                 "dir='" +
                     QFile::encodeName(records) +
                     "'\n"
                     "echo $$ > \"$dir/started.tmp\" && mv \"$dir/started.tmp\" \"$dir/started\"\n"
                     "i=0\n"
                     "while [ ! -f \"$dir/go\" ] && [ $i -lt 1200 ]; do sleep 0.05; i=$((i + 1)); done\n"
                     "echo \"still at work\" >&2\n"
                     "printf whole > \"$dir/packaged.tmp\" && mv \"$dir/packaged.tmp\" \"$dir/packaged\"\n"
                     "exit 1\n");
  QFile::setPermissions(tool, QFile::permissions(tool) | QFileDevice::ExeOwner);
  const QString input = folder.path(QStringLiteral("in/clip.mp4"));
  kxt::writeFile(input, "data");

  QProcess child;
  // The child program gets the program folder, drive root, stick, the started file's path and the
  // input, and must end normally with 0.
  child.start(QStringLiteral(KORVEX_PACKAGING_RUN_CHILD),
              {folder.programDir(), folder.driveRoot(), stick, records + QStringLiteral("/started"), input});
  ASSERT_TRUE(child.waitForFinished(120000));
  EXPECT_EQ(child.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(child.exitCode(), 0) << child.readAllStandardError().toStdString();

  // Korvex has closed; its packaging tool is still at work and finishes its file.
  const qint64 pid = kxt::readAll(records + QStringLiteral("/started")).trimmed().toLongLong();
  ASSERT_GT(pid, 0);
  const QByteArray stat = kxt::readAll(QStringLiteral("/proc/%1/stat").arg(pid));
  EXPECT_FALSE(stat.isEmpty());
  // The state letter follows the last ')' and a space, because the command name in parentheses may
  // itself hold spaces. A readable stat whose state is not Z means the tool still runs and is not
  // an ended zombie.
  EXPECT_FALSE(stat.mid(stat.lastIndexOf(')') + 2, 1) == "Z") << stat.toStdString();
  // It has not written its file yet, since go is still missing.
  EXPECT_FALSE(QFileInfo::exists(records + QStringLiteral("/packaged")));
  kxt::writeFile(records + QStringLiteral("/go"), "");
  EXPECT_TRUE(kxt::waitUntil([&] { return QFileInfo::exists(records + QStringLiteral("/packaged")); }, 60000));
  EXPECT_EQ(kxt::readAll(records + QStringLiteral("/packaged")), QByteArray("whole"));
}
