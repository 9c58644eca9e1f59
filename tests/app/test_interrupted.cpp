/*
 * Tests what a conversion leaves on disk when it is stopped partway: a closed window or a killed
 * process must leave no file under the target's name, a media run counts only when its output is
 * complete, and a killed PDF page move leaves only a folder named as partial. Each test starts the
 * work in a harness window or in a child program, polls the file system until writing is under
 * way, interrupts it, and then checks both the remains and the next run.
 */
#include <gtest/gtest.h>

#include <QFileInfo>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProcess>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTimer>

#include "support/WindowHarness.h"
#include "media/ConversionCommand.h"
#include "pdf/PdfTab.h"
#include "support/SafetySupport.h"
#include "support/TabControls.h"
#include "util/FileUtils.h"

using namespace kx;

namespace {

// Two audio types that differ only in speed: ID 1 copies at once, while ID 3 adds FFmpeg's -re so
// the input is read at real-time speed, which keeps a 30-second clip writing long enough to be
// caught mid-way.
const QByteArray kTestCatalogue =
    "[fast]\nCONV_TYPE=Audio\nCONV_ID=1\nLIST_MENU=Copy\nExe=FFMPeg.exe\ninput_format=.wav\n"
    "Parameter=-i \"%1\" \"%2_out.wav\"\n"
    "[slow]\nCONV_TYPE=Audio\nCONV_ID=3\nLIST_MENU=Slow copy\nExe=FFMPeg.exe\ninput_format=.wav\n"
    "Parameter=-re -i \"%1\" \"%2_out.wav\"\n";

}  // namespace

TEST(Interrupted, ClosingMidConversionLeavesNoFileUnderTheTargetsName) {
  kxt::Window w;
  w.folder.writeConfig(QStringLiteral("KorvexParameter.cfg"), kTestCatalogue);
  const QString clip = w.folder.path(QStringLiteral("in/long.wav"));
  ASSERT_TRUE(kxt::makeClip(clip, 30, false));
  // The parameter's %2_out.wav resolves to this path for in/long.wav; partialOutputPath gives the
  // name the output carries until it is complete.
  const QString target = w.folder.root() + QStringLiteral("in/long_out.wav");
  const QString partial = partialOutputPath(target);
  TForm4& f = w.start();
  // Type 3, the slow copy, so the timer below has time to catch the write.
  w.chooseType(w.typeRow(QStringLiteral("3")));
  w.drop(kxt::ListView2(f.TabSheet1)->viewport(), {clip});
  bool targetSeenWhileWriting = false;
  QTimer watch;
  // Every 20 ms the timer notes whether the target name ever appeared, and closes the window as
  // soon as the partial file holds bytes.
  QObject::connect(&watch, &QTimer::timeout, [&] {
    targetSeenWhileWriting |= QFileInfo::exists(target);
    if (QFileInfo(partial).size() > 0) {
      watch.stop();
      f.close();
    }
  });
  watch.start(20);
  // Returns once the close has ended the run; the interrupted row must then read Skip, and neither
  // name may remain.
  kxt::runToEnd(*f.TabSheet1);
  EXPECT_TRUE(w.platform.exited);
  EXPECT_FALSE(targetSeenWhileWriting);
  EXPECT_FALSE(QFileInfo::exists(target));
  EXPECT_FALSE(QFileInfo::exists(partial));
  EXPECT_EQ(w.waitingRows(2), QStringList({"Skip"}));
}

TEST(Interrupted, KilledMidConversionLeavesNoFileUnderTheTargetsName) {
  kxt::ProgramFolder folder;
  folder.writeConfig(QStringLiteral("KorvexParameter.cfg"), kTestCatalogue);
  const QString clip = folder.path(QStringLiteral("in/long.wav"));
  ASSERT_TRUE(kxt::makeClip(clip, 30, false));
  const QString target = folder.root() + QStringLiteral("in/long_out.wav");
  const QString partial = partialOutputPath(target);

  QProcess child;
  // The conversion runs in a separate program so that it can be killed outright, without the
  // window closing in an orderly way.
  child.start(QStringLiteral(KORVEX_MEDIA_RUN_CHILD),
              {folder.programDir(), folder.driveRoot(), clip, QStringLiteral("3")});
  ASSERT_TRUE(child.waitForStarted());
  // Becomes true either when writing has begun or when the child has already exited; the check on
  // the next line tells the two apart.
  const bool writing =
      kxt::waitUntil([&] { return QFileInfo(partial).size() > 0 || child.state() == QProcess::NotRunning; }, 60000);
  // The child's stderr is attached so that an early exit explains itself.
  ASSERT_TRUE(writing && child.state() == QProcess::Running) << child.readAllStandardError().constData();
  EXPECT_FALSE(QFileInfo::exists(target));
  child.kill();
  ASSERT_TRUE(child.waitForFinished(30000));
  // FFmpeg dies with the program; once nothing holds its output, nothing renames it anymore.
  EXPECT_TRUE(kxt::waitUntil([&] { return !IsFileInUse(partial); }, 30000));
  EXPECT_FALSE(QFileInfo::exists(target));

  // The next conversion of the same file clears the remains and finishes.
  kxt::Window w;
  w.folder.writeConfig(QStringLiteral("KorvexParameter.cfg"), kTestCatalogue);
  TForm4& f = w.start();
  // Type 1 is the fast copy; this run must clear the killed run's partial file and then write the
  // target.
  w.chooseType(w.typeRow(QStringLiteral("1")));
  w.drop(kxt::ListView2(f.TabSheet1)->viewport(), {clip});
  kxt::runToEnd(*f.TabSheet1);
  EXPECT_EQ(w.waitingRows(2), QStringList({"Finished"}));
  EXPECT_GT(QFileInfo(target).size(), 0);
  EXPECT_FALSE(QFileInfo::exists(partial));
}

// FFmpeg may exit with 0 after a write error, or leave an empty file: neither counts, and an
// existing target is replaced only by a complete new output. The stand-in tool repeats
// what FFmpeg prints then, which a real disk does not produce on demand.
TEST(ConversionResult, OnlyACompleteOutputCounts) {
  kxt::Window w;
  // The fake tool is written into both tool folders so that whichever one is chosen runs it. It
  // takes its last argument as the output and reads the mode word after -mode from $2; every mode
  // exits 0, so only the file and stderr can reveal a failure.
  for (const char* dir : {"FFMPeg_Linux64/", "FFMPeg_Linux32/"}) {
    const QString tool = w.folder.configDir() + QString::fromLatin1(dir) + QStringLiteral("FFMPeg");
    kxt::writeFile(tool,
                   "#!/bin/sh\n"
                   "eval out=\\${$#}\n"
                   "case $2 in\n"
                   "  error) printf data > \"$out\"; echo \"Error writing trailer of $out: No space left on device\" "
                   ">&2;;\n"
                   "  empty) : > \"$out\";;\n"
                   "  good) printf data > \"$out\";;\n"
                   "esac\n"
                   "exit 0\n");
    // Without the owner execute bit the script could not be started as a tool.
    QFile::setPermissions(tool, QFile::permissions(tool) | QFileDevice::ExeOwner);
  }
  w.folder.writeConfig(QStringLiteral("KorvexParameter.cfg"),
                       "[error]\nCONV_TYPE=T\nCONV_ID=1\nExe=FFMPeg.exe\ninput_format=.wav\n"
                       "Parameter=-mode error -i \"%1\" \"%2.mp3\"\n"
                       "[empty]\nCONV_TYPE=T\nCONV_ID=2\nExe=FFMPeg.exe\ninput_format=.wav\n"
                       "Parameter=-mode empty -i \"%1\" \"%2.mp3\"\n"
                       "[good]\nCONV_TYPE=T\nCONV_ID=3\nExe=FFMPeg.exe\ninput_format=.wav\n"
                       "Parameter=-mode good -i \"%1\" \"%2.mp3\"\n");
  const QString source = w.folder.path(QStringLiteral("in/a.wav"));
  const QString target = w.folder.root() + QStringLiteral("in/a.mp3");
  kxt::writeFile(source, "source");
  TForm4& f = w.start();
  // One entry per type, giving the row state, the first log line and the target's contents
  // expected after the run.
  const struct {
    const char* convId;
    const char* state;
    const char* log;
    QByteArray target;
  } cases[] = {
      {"1", "Skip", "NG    a.wav", "old target"},
      {"2", "Skip", "NG    a.wav", "old target"},
      {"3", "Finished", "OK    a.wav → a.mp3", "data"},
  };
  for (const auto& c : cases) {
    // The target is reset before each case so that a failed run is caught if it replaced or
    // removed it.
    kxt::writeFile(target, "old target");
    w.chooseType(w.typeRow(QString::fromLatin1(c.convId)));
    w.drop(kxt::ListView2(f.TabSheet1)->viewport(), {source});
    kxt::runToEnd(*f.TabSheet1);
    EXPECT_EQ(w.waitingRows(2), QStringList({QString::fromUtf8(c.state)})) << c.convId;
    EXPECT_EQ(kxt::mLog(f.TabSheet1)->toPlainText().section(QLatin1Char('\n'), 0, 0), QString::fromUtf8(c.log))
        << c.convId;
    EXPECT_EQ(kxt::readAll(target), c.target) << c.convId;
    EXPECT_FALSE(QFileInfo::exists(partialOutputPath(target))) << c.convId;
  }
}

// Killed while a PDF's pages move into their folder: the pages that arrived stay in a folder
// whose name shows it is incomplete, and the next run takes the PDF's own name.
TEST(Interrupted, KilledWhilePagesMoveLeavesNoFolderThatLooksComplete) {
  // The working folder on another file system than the output, so every page is copied and
  // flushed to disk on its way: the moves take long enough to be caught in the middle.
  if (!QFileInfo(QStringLiteral("/dev/shm")).isWritable()) GTEST_SKIP() << "no /dev/shm";
  QTemporaryDir shm(QStringLiteral("/dev/shm/korvex-drive-XXXXXX"));
  ASSERT_TRUE(shm.isValid());
  kxt::ProgramFolder folder;
  const QString pdf = folder.path(QStringLiteral("docs/p100.pdf"));
  ASSERT_TRUE(kxt::makePdf(pdf, 100));
  const QString out = folder.root() + QStringLiteral("out");
  QDir().mkpath(out);
  // Hidden entries are included so that a dot-named leftover folder would also be listed; sorting
  // by name keeps the list stable.
  auto folders = [&] { return QDir(out).entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name); };
  auto pagesIn = [&](const QString& name) { return QDir(out + QLatin1Char('/') + name).entryList(QDir::Files).size(); };

  QProcess child;
  // The working folder sits on /dev/shm and the output does not, so each page is copied rather
  // than renamed.
  child.start(QStringLiteral(KORVEX_PDF_RUN_CHILD), {folder.programDir(), shm.path() + QLatin1Char('/'), out, pdf});
  ASSERT_TRUE(child.waitForStarted());
  // Waits until any folder under out holds at least one page, which means the move is in progress.
  const bool moving = kxt::waitUntil(
      [&] {
        for (const QString& name : folders())
          if (pagesIn(name) > 0) return true;
        return child.state() == QProcess::NotRunning;
      },
      120000);
  ASSERT_TRUE(moving && child.state() == QProcess::Running) << child.readAllStandardError().constData();
  child.kill();
  ASSERT_TRUE(child.waitForFinished(30000));

  // Whatever holds fewer than all pages says so by its name.
  const QStringList left = folders();
  ASSERT_FALSE(left.isEmpty());
  // A folder named p100 must hold all 100 pages; any other leftover must carry the partial name.
  for (const QString& name : left) {
    if (name == QStringLiteral("p100"))
      EXPECT_EQ(pagesIn(name), 100);
    else
      EXPECT_EQ(name, QStringLiteral("p100.korvex-part"));
  }

  kxt::Window w;
  TForm4& f = w.start();
  // Switches to the PDF tab, picks 72 dpi and the user folder out, and then converts the same PDF
  // again.
  f.PageControl1->setCurrentIndex(1);
  PdfTab* tab = f.TabSheet2;
  kxt::raPdf72(tab)->setChecked(true);
  kxt::ediPdfToPngUserPath(tab)->setText(out);
  kxt::raPdfUserPath(tab)->setChecked(true);
  w.drop(kxt::pdfListView(tab)->viewport(), {pdf});
  kxt::runToEnd(*tab);
  ASSERT_EQ(kxt::rowCount(kxt::pdfListView(tab)), 1);
  EXPECT_EQ(kxt::cellText(kxt::pdfListView(tab), 0, 2), QStringLiteral("Finished"));
  // If a complete p100 survived the kill, the new run must take p100_1; otherwise the partial
  // folder must not block the PDF's own name.
  const QString next = left.contains(QStringLiteral("p100")) ? QStringLiteral("p100_1") : QStringLiteral("p100");
  EXPECT_EQ(pagesIn(next), 100);
}
