#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QTextCursor>
#include <QTimer>

#include "packaging/PackagingHarness.h"
#include "util/DropRules.h"

using kxt::PackWindow;

namespace {

const QString kFailed = QStringLiteral("Packaging failed");
const QString kTooLong = QStringLiteral("The output file name is too long");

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
  t.btnScrambleStartClick();
  const QString content = w.stick + QStringLiteral("Content");
  EXPECT_EQ(t.ediContent->text(), content);
  EXPECT_EQ(t.lblPVIDSerial->text(), QStringLiteral("1A2B-3C4D-S&0042"));
  ASSERT_EQ(w.calls().size(), 2);
  EXPECT_EQ(w.calls().at(0), expectedArgv(w, content, "yes", "yes", "no", clip));
  EXPECT_EQ(w.calls().at(1), expectedArgv(w, content, "yes", "yes", "no", doc));

  t.chkTVStream->setChecked(true);
  t.raMyContent->setChecked(true);
  t.addInputFile(clip);
  t.addInputFile(doc);
  t.btnScrambleStartClick();
  ASSERT_EQ(w.calls().size(), 4);
  EXPECT_EQ(w.calls().at(2), expectedArgv(w, w.stick + QStringLiteral("MyContent"), "yes", "yes", "yes", clip));
  EXPECT_EQ(w.calls().at(3), expectedArgv(w, w.stick + QStringLiteral("MyContent"), "yes", "yes", "no", doc));

  // Automatic detection off: a warning first; No stops, Yes packages without name and body.
  t.chkAutoDetection->setChecked(false);
  t.addInputFile(clip);
  w.dialogs.yes = false;
  t.btnScrambleStartClick();
  EXPECT_EQ(w.dialogs.messages.last(),
            QStringLiteral("Automatic detection is off. Convert with the current settings?"));
  EXPECT_EQ(w.calls().size(), 4);
  w.dialogs.yes = true;
  t.btnScrambleStartClick();
  ASSERT_EQ(w.calls().size(), 5);
  EXPECT_EQ(w.calls().at(4), expectedArgv(w, w.stick + QStringLiteral("MyContent"), "no", "no", "no", clip));
  EXPECT_EQ(w.log(), QStringLiteral("[Converted] clip.mp4\r\n[Converted] doc.pdf\r\n[Converted] clip.mp4\r\n"
                                    "[Converted] doc.pdf\r\n[Copyed]    clip.mp4"));
  EXPECT_EQ(t.mInputFiles->toPlainText(), QString());
  EXPECT_EQ(t.PageControl3->currentIndex(), 1);
  EXPECT_FALSE(t.Image2->isVisible());
  EXPECT_EQ(t.lblMessage->text(), QString());
}

TEST(PackagingRun, ExitCodesBlankLinesAndAToolThatCannotStart) {
  PackWindow w;
  w.prepareMedium();
  w.start();
  PackagingTab& t = w.tab();
  w.setExitCodes("1\n0\n3\n");
  const QString a = w.input(QStringLiteral("a.mp4"));
  const QString b = w.input(QStringLiteral("b.mp4"));
  const QString c = w.input(QStringLiteral("c.mp4"));
  // A line with a trailing blank and a missing file name no file: no log line, still counted.
  t.mInputFiles->setPlainText(a + u'\n' + a + QStringLiteral(" \n") + b + u'\n' + w.folder.root() +
                              QStringLiteral("in/missing.mp4\n") + c + u'\n');
  t.btnScrambleStartClick();
  EXPECT_EQ(w.calls().size(), 3);
  EXPECT_EQ(w.log(), QStringLiteral("[Converted] a.mp4\r\n[Error:") + kFailed + QStringLiteral("] b.mp4\r\n[Error:") +
                         kFailed + QStringLiteral("] c.mp4"));

  // A tool that is no program: the file is logged as failed and the run goes on.
  kxt::writeFile(w.stick + QStringLiteral("tools/Scramble"), "not a program");
  t.addInputFile(a);
  t.btnScrambleStartClick();
  EXPECT_EQ(w.calls().size(), 3);
  EXPECT_TRUE(w.log().endsWith(QStringLiteral("\r\n[Error:") + kFailed + QStringLiteral("] a.mp4")));

  // The newest line is in view after a run, also when the log was scrolled up.
  w.form->PageControl1->setCurrentIndex(2);
  t.PageControl3->setCurrentIndex(1);
  t.mScrnmbleLog->setPlainText(QStringLiteral("old\n").repeated(60) + QStringLiteral("old"));
  QApplication::processEvents();
  QScrollBar* bar = t.mScrnmbleLog->verticalScrollBar();
  bar->setValue(0);
  t.addInputFile(a);
  t.btnScrambleStartClick();
  QApplication::processEvents();
  EXPECT_GT(bar->value(), 0);
  QTextCursor end(t.mScrnmbleLog->document());
  end.movePosition(QTextCursor::End);
  EXPECT_TRUE(t.mScrnmbleLog->viewport()->rect().contains(t.mScrnmbleLog->cursorRect(end)));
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
  if ((194 - out199.size()) % 2 != 0) out199 += u'o';
  const int markedBytes = (194 - int(out199.size())) / 2;
  const QString ascii = QString(markedBytes - 13, u'x') + QStringLiteral(".mp4");
  const QString jp =
      QString((markedBytes - 13) / 3, QChar(0x3042)) + QString((markedBytes - 13) % 3, u'y') + QStringLiteral(".mp4");
  ASSERT_EQ(QString(ascii).toUtf8().size(), jp.toUtf8().size());
  const QString asciiPath = w.input(ascii);
  const QString jpPath = w.input(jp);
  t.raUserSet->setChecked(true);

  for (const QString& folder : {out199, out199 + u'1'}) {
    t.ediUserSet->setText(folder);
    t.addInputFile(asciiPath);
    t.addInputFile(jpPath);
    t.btnScrambleStartClick();
  }
  ASSERT_EQ(w.calls().size(), 2);
  EXPECT_EQ(w.calls().at(0).value(2), QStringLiteral("-folder=") + out199);
  EXPECT_EQ(w.calls().at(0).last(), asciiPath);
  EXPECT_EQ(w.calls().at(1).last(), jpPath);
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
  w.drop(t.mInputFiles->viewport(), paths);
  EXPECT_EQ(t.inputPaths().size(), 4);
  t.btnScrambleStartClick();
  ASSERT_EQ(w.calls().size(), 4);
  QStringList got;
  for (const QStringList& call : w.calls()) {
    EXPECT_EQ(call.size(), 7);
    got << call.last();
  }
  QStringList want = paths;
  kx::sortDroppedPaths(want);
  EXPECT_EQ(got, want);
  // The log keeps one line per file, the line break of a name shown as a sign.
  const QStringList lines = w.log().split(QStringLiteral("\r\n"));
  EXPECT_EQ(lines.size(), 4);
  EXPECT_TRUE(lines.contains(QStringLiteral("[Converted] new\u240Aline.mp4"))) << w.log().toStdString();
}

TEST(PackagingRun, ChecksBeforeTheRun) {
  PackWindow w;
  w.start();
  w.form->PageControl1->setCurrentIndex(2);
  PackagingTab& t = w.tab();
  const QString clip = w.input(QStringLiteral("clip.mp4"));

  // Blank input list.
  t.mInputFiles->setPlainText(QStringLiteral(" \n \n"));
  t.PageControl3->setCurrentIndex(1);
  t.btnScrambleStartClick();
  EXPECT_EQ(w.dialogs.messages, QStringList({"Please add the source files to convert first."}));
  EXPECT_EQ(t.mInputFiles->toPlainText(), QString());
  EXPECT_EQ(t.PageControl3->currentIndex(), 0);

  // No medium.
  t.addInputFile(clip);
  t.btnScrambleStartClick();
  EXPECT_EQ(
      w.dialogs.messages.last(),
      QStringLiteral("The packaging tool was not found on the playback USB memory. Please check the USB memory."));
  EXPECT_EQ(t.mInputFiles->toPlainText(), clip);

  // User folder: blank gets the focus; a stick that is not plugged in turns the text red.
  w.dialogs.messages.clear();
  t.raUserSet->setChecked(true);
  t.ediUserSet->setText(QStringLiteral("  "));
  t.btnScrambleStartClick();
  EXPECT_TRUE(kxt::waitUntil([&] { return t.ediUserSet->hasFocus(); }, 5000));
  EXPECT_EQ(t.ediUserSet->palette().color(QPalette::Text), QApplication::palette(t.ediUserSet).color(QPalette::Text));
  t.mInputFiles->setFocus();
  const QString gone = QStringLiteral("/media/korvex-test-nobody/NO_STICK/Out");
  t.ediUserSet->setText(gone);
  t.ediUserSet->setCursorPosition(0);
  t.btnScrambleStartClick();
  EXPECT_TRUE(kxt::waitUntil([&] { return t.ediUserSet->hasFocus(); }, 5000));
  EXPECT_EQ(t.ediUserSet->palette().color(QPalette::Text), QColor(Qt::red));
  EXPECT_EQ(t.ediUserSet->cursorPosition(), gone.size());
  EXPECT_TRUE(w.dialogs.messages.isEmpty());
  EXPECT_EQ(t.mInputFiles->toPlainText(), clip);

  // A drive that is there brings the normal colour back (and the run then misses the medium).
  t.ediUserSet->setText(w.folder.root() + QStringLiteral("out"));
  t.btnScrambleStartClick();
  EXPECT_NE(t.ediUserSet->palette().color(QPalette::Text), QColor(Qt::red));
  EXPECT_EQ(w.dialogs.messages.size(), 1);
}

TEST(PackagingRun, DuringARunTheTabStaysLiveAndASecondConvertIsIgnored) {
  PackWindow w;
  w.prepareMedium();
  // The tool holds each call until the test lets it go.
  const QString go = w.records + QStringLiteral("/go");
  kxt::writeFile(w.records + QStringLiteral("/hold"), "");
  {
    QFile f(w.stick + QStringLiteral("tools/Scramble"));
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    QByteArray script = f.readAll();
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

  bool sawRun = false;
  QTimer::singleShot(0, &t, [&] {
    sawRun = kxt::waitUntil([&] { return w.calls().size() == 1; }, 30000) && t.Image2->isVisible() &&
             t.lblMessage->text() == QStringLiteral("(1 / 2) a.mp4");
    t.btnScrambleStartClick();  // ignored
    t.lblScrambleLogClearClick();
    kxt::writeFile(go, "");
  });
  t.btnScrambleStartClick();
  EXPECT_TRUE(sawRun);
  EXPECT_EQ(w.calls().size(), 2);
  EXPECT_EQ(w.log(), QStringLiteral("[Converted] a.mp4\r\n[Converted] b.mp4"));
}
