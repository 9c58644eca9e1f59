#include <gtest/gtest.h>

#include <QRegularExpression>

#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <QProcess>
#include <QRadioButton>
#include <QTabWidget>

#include "config/SettingsFile.h"
#include "launcher/LauncherLogic.h"
#include "pdf/PdfTab.h"
#include "run/FailureReason.h"
#include "support/SafetySupport.h"
#include "support/TabControls.h"
#include "support/WindowHarness.h"

using namespace kx;

namespace {

#define MOUNT_OR_SKIP(mount) \
  if (!(mount).ok())         \
  GTEST_SKIP() << "cannot mount a small tmpfs to fill up (needs root): " << qPrintable((mount).reason())

const QByteArray kOldSettings =
    "\xEF\xBB\xBF"
    "Encryption_name_extension=.mp4|.mov\r\nUsb_Key_Protection_Flg=ON\r\nStream_Protection_Flg=OFF\r\n"
    "SavePath_Type=1\r\nSavePath_Value=\r\n";

struct RecordingHost : LauncherHost {
  QStringList errors;
  bool shiftHeld() override { return true; }
  bool runDialog(const QString&, QString* file, QString* parameter) override {
    *file = QStringLiteral("/opt/a new program with a long name");
    *parameter = QStringLiteral("--and --several --parameters");
    return true;
  }
  void showError(const QString& caption, const QString& text) override { errors << caption + QLatin1Char('|') + text; }
  int shellOpen(const QString&, const QString&, bool) override { return 42; }
  void sleepMs(int) override {}
};

}  // namespace

TEST(FullDisk, SettingsAndLauncherSavesFailAndKeepTheOldBytes) {
  kxt::ProgramFolder folder(false);
  const QString stick = folder.root() + QStringLiteral("stick");
  kxt::TmpfsMount mount(stick, 64);
  MOUNT_OR_SKIP(mount);
  const QString settings = stick + QStringLiteral("/KorvexSet.cfg");
  const QString profile = stick + QStringLiteral("/.cfg/setting.cfg");
  const QByteArray oldProfile = "[run.bin]\r\nFile=/opt/old\r\nParameter=-o\r\n";
  kxt::writeFile(settings, kOldSettings);
  kxt::writeFile(profile, oldProfile);
  ASSERT_TRUE(kxt::fillUp(stick));

  const SaveResult s = saveSettingsFile(settings, {false, true, 3, QStringLiteral("/media/somewhere else"), {}});
  EXPECT_FALSE(s.ok);
  EXPECT_FALSE(s.written);
  EXPECT_EQ(s.error, settings + QStringLiteral("\nNo space left on device"));
  EXPECT_EQ(kxt::readAll(settings), kOldSettings);

  RecordingHost host;
  EXPECT_EQ(runLauncher(QStringLiteral("run.bin"), false, profile, host), LauncherOutcome::Dialog);
  EXPECT_EQ(host.errors,
            QStringList({QStringLiteral("run.bin|") + profile + QStringLiteral("\nNo space left on device")}));
  EXPECT_EQ(kxt::readAll(profile), oldProfile);

  EXPECT_TRUE(kxt::safeWriteTemps(stick, QStringLiteral("KorvexSet.cfg")).isEmpty());
  EXPECT_TRUE(kxt::safeWriteTemps(stick + QStringLiteral("/.cfg"), QStringLiteral("setting.cfg")).isEmpty());

  // With room again the same saves go through.
  QFile::remove(stick + QStringLiteral("/filler"));
  EXPECT_TRUE(saveSettingsFile(settings, {false, true, 3, QStringLiteral("/media/somewhere else"), {}}).written);
  EXPECT_TRUE(saveLauncherConfig(profile, QStringLiteral("run.bin"), QStringLiteral("/opt/new"), QString()));
  EXPECT_EQ(kxt::readAll(profile), QByteArray("[run.bin]\r\nFile=/opt/new\r\nParameter=\r\n"));
}

TEST(FullDisk, InPlaceSaveThatDoesNotFitLeavesTheFileWhole) {
  kxt::ProgramFolder folder(false);
  kxt::setMode(folder.root(), 0755);
  const QString stick = folder.root() + QStringLiteral("stick");
  kxt::TmpfsMount mount(stick, 64);
  MOUNT_OR_SKIP(mount);
  const QString dir = stick + QStringLiteral("/ConvertConfig");
  const QString settings = dir + QStringLiteral("/KorvexSet.cfg");
  kxt::writeFile(settings, kOldSettings);
  kxt::setMode(settings, 0666);
  ASSERT_TRUE(kxt::fillUp(stick));
  kxt::setMode(dir, 0555);
  // The new content is longer than the old one and the disk has no room for it.
  const int code = kxt::runAsNobody([&] {
    const SaveResult r = saveSettingsFile(settings, {false, true, 3, QString(8192, QLatin1Char('x')), {}});
    return !r.ok && r.error == settings + QStringLiteral("\nNo space left on device") ? 0 : 1;
  });
  kxt::setMode(dir, 0755);
  EXPECT_EQ(code, 0);
  EXPECT_EQ(kxt::readAll(settings), kOldSettings);
  EXPECT_EQ(QFileInfo(settings).size(), kOldSettings.size());
}

TEST(FullDisk, WindowSaveShowsTheReasonAndTriesAgainLater) {
  kxt::Window w;
  kxt::TmpfsMount mount(w.folder.programDir(), 512);
  MOUNT_OR_SKIP(mount);
  // The mount hides the program folder's configuration: put it on the small disk.
  ASSERT_EQ(
      QProcess::execute(QStringLiteral("cp"), {QStringLiteral("-r"), QStringLiteral(KORVEX_SOURCE_DIR "/ConvertConfig"),
                                               w.folder.programDir()}),
      0);
  const QString path = w.folder.configDir() + QStringLiteral("KorvexSet.cfg");
  const QByteArray old = kxt::readAll(path);
  ASSERT_FALSE(old.isEmpty());
  TForm4& f = w.start();
  ASSERT_TRUE(kxt::fillUp(w.folder.programDir()));
  f.PageControl1->setCurrentIndex(2);
  f.PageControl1->setCurrentIndex(0);
  EXPECT_EQ(w.dialogs.messages, QStringList({path + QStringLiteral("\nNo space left on device")}));
  EXPECT_EQ(f.bSetSaveFlg, 0);
  EXPECT_EQ(kxt::readAll(path), old);
  f.close();
  EXPECT_EQ(w.dialogs.messages.size(), 2);
  EXPECT_EQ(kxt::readAll(path), old);
  EXPECT_TRUE(w.platform.exited);
}

TEST(FullDisk, ConversionIntoAFullDiskIsNGAndLeavesNothingBehind) {
  kxt::Window w;
  const QString stick = w.folder.root() + QStringLiteral("stick");
  kxt::TmpfsMount mount(stick, 256);
  MOUNT_OR_SKIP(mount);
  w.folder.writeConfig(QStringLiteral("KorvexParameter.cfg"),
                       "[mp3]\nCONV_TYPE=Audio\nCONV_ID=1\nLIST_MENU=To MP3\nExe=FFMPeg.exe\ninput_format=.wav\n"
                       "Parameter=-i \"%1\" -vn -c:a libmp3lame -b:a 192k \"%2.mp3\"\n");
  const QString a = w.folder.path(QStringLiteral("in/a.wav"));
  const QString b = w.folder.path(QStringLiteral("in/b.wav"));
  ASSERT_TRUE(kxt::makeClip(a, 20, false));
  ASSERT_TRUE(kxt::makeClip(b, 20, false));
  kxt::writeFile(stick + QStringLiteral("/a.mp3"), "old target");
  // A little room is left, so FFmpeg starts writing and runs out in the middle.
  ASSERT_TRUE(kxt::fillUp(stick, 48 * 1024));

  TForm4& f = w.start();
  w.chooseType(w.typeRow(QStringLiteral("1")));
  kxt::raFFMMyContent(f.TabSheet1)->setChecked(true);
  kxt::ediFFMUserPath(f.TabSheet1)->setText(stick);
  w.drop(kxt::ListView2(f.TabSheet1)->viewport(), {a, b});
  ASSERT_EQ(f.TabSheet1->FFMList().size(), 2);
  kxt::runToEnd(*f.TabSheet1);

  EXPECT_EQ(w.waitingRows(2), QStringList({"Skip", "Skip"}));
  // FFmpeg did run into the full disk (the transcript holds the last file's console).
  EXPECT_TRUE(f.Memo1->toPlainText().contains(QStringLiteral("No space left on device")));
  EXPECT_EQ(kxt::mLog(f.TabSheet1)->toPlainText().split(QLatin1Char('\n')),
            QStringList({"NG    b.wav", "NG    a.wav"}));
  EXPECT_EQ(kxt::readAll(stick + QStringLiteral("/a.mp3")), QByteArray("old target"));
  EXPECT_EQ(QDir(stick).entryList(QDir::Files | QDir::Hidden), QStringList({"a.mp3", "filler"}));
  // The rows say so in words, with the folder and the room left, above FFmpeg's own line.
  for (int row = 0; row < 2; ++row) {
    const QString tip = kxt::cellTip(kxt::ListView2(f.TabSheet1), row, 2);
    EXPECT_TRUE(tip.startsWith(QStringLiteral("The disk is full: "))) << tip.toStdString();
    EXPECT_TRUE(tip.contains(QStringLiteral(" free in ") + stick + QStringLiteral(".\n"))) << tip.toStdString();
    EXPECT_TRUE(tip.endsWith(QStringLiteral("No space left on device"))) << tip.toStdString();
  }
}

namespace {

// The PDF tab's rows: state and the reason shown when the pointer rests on the row.
QStringList pdfRows(const PdfTab* tab) {
  QStringList out;
  for (int i = 0; i < kxt::rowCount(kxt::pdfListView(tab)); ++i)
    out << kxt::cellText(kxt::pdfListView(tab), i, 2) + QLatin1Char('|') + kxt::cellTip(kxt::pdfListView(tab), i, 2);
  return out;
}

// The room left that a full disk's reason shows ("The disk is full: 12.00 KiB free in ..."), in
// bytes; -1 when it shows none.
qint64 shownFreeBytes(const QString& reason) {
  static const QRegularExpression size(QStringLiteral("^The disk is full: ([0-9.]+) (bytes|KiB|MiB|GiB) free"));
  const QRegularExpressionMatch m = size.match(reason);
  if (!m.hasMatch()) return -1;
  const int power = int(QStringList({"bytes", "KiB", "MiB", "GiB"}).indexOf(m.captured(2)));
  return qint64(m.captured(1).toDouble() * double(qint64(1) << (10 * power)));
}

QStringList entries(const QString& folder) {
  return QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDir::Name);
}

}  // namespace

// pdftocairo may exit with 0 after "libpng error: Write Error" and leave pages cut off or
// empty: with the working folder on a nearly full disk nothing may pass for finished pages.
TEST(FullDisk, PdfPagesOnAFullWorkingDiskAreNeverDelivered) {
  kxt::Window w;
  kxt::TmpfsMount mount(w.folder.driveRoot(), 2048);
  MOUNT_OR_SKIP(mount);
  const QString pdf = w.folder.path(QStringLiteral("docs/p12.pdf"));
  ASSERT_TRUE(kxt::makePdf(pdf, 12, 595, 842));
  TForm4& f = w.start();
  f.PageControl1->setCurrentIndex(1);
  PdfTab* tab = f.TabSheet2;
  kxt::raPdf150(tab)->setChecked(true);
  // Room for the copy and a page or two (a page takes about 9 KiB as PNG, 35 KiB as JPEG), for
  // one or for two renderers at once.
  const qint64 copySize = QFileInfo(pdf).size();
  const struct {
    int processes;
    bool jpeg;
    qint64 leave;
  } cases[] = {{1, false, 4}, {1, false, 14}, {2, false, 24}, {2, true, 40}};
  for (const auto& c : cases) {
    ASSERT_TRUE(kxt::fillUp(w.folder.driveRoot(), copySize + c.leave * 1024));
    tab->session().renderProcesses = c.processes;
    (c.jpeg ? kxt::raPdfJpg(tab) : kxt::raPdfPng(tab))->setChecked(true);
    tab->btnPdfClearClick();
    w.drop(kxt::pdfListView(tab)->viewport(), {pdf});
    kxt::runToEnd(*tab);
    const QStringList rows = pdfRows(tab);
    ASSERT_EQ(rows.size(), 1);
    EXPECT_TRUE(rows.at(0).startsWith(QStringLiteral("Skip|The disk is full: ")))
        << c.processes << c.jpeg << c.leave << rows.at(0).toStdString();
    EXPECT_EQ(entries(w.folder.root() + QStringLiteral("docs")), QStringList({"p12.pdf"}))
        << c.processes << c.jpeg << c.leave;
    EXPECT_EQ(entries(w.folder.driveRoot()), QStringList({"filler"})) << c.processes << c.jpeg << c.leave;
  }
  // With room again the same PDF goes through.
  QFile::remove(w.folder.driveRoot() + QStringLiteral("filler"));
  kxt::raPdf72(tab)->setChecked(true);
  kxt::raPdfPng(tab)->setChecked(true);
  tab->btnPdfClearClick();
  w.drop(kxt::pdfListView(tab)->viewport(), {pdf});
  kxt::runToEnd(*tab);
  EXPECT_EQ(pdfRows(tab), QStringList({"Finished|"})) << pdfRows(tab).join(QLatin1Char(' ')).toStdString();
  EXPECT_EQ(QDir(w.folder.root() + QStringLiteral("docs/p12")).entryList(QDir::Files).size(), 12);
}

// Pages that cannot be moved into a full output disk: no folder, empty or partly filled, is
// left there, and the row says why.
TEST(FullDisk, PdfOutputOnAFullDiskLeavesNoFolder) {
  kxt::Window w;
  const QString stick = w.folder.root() + QStringLiteral("stick");
  kxt::TmpfsMount mount(stick, 256);
  MOUNT_OR_SKIP(mount);
  const QString pdf = w.folder.path(QStringLiteral("docs/Report.pdf"));
  ASSERT_TRUE(kxt::makePdf(pdf, 3));
  TForm4& f = w.start();
  f.PageControl1->setCurrentIndex(1);
  PdfTab* tab = f.TabSheet2;
  kxt::raPdf72(tab)->setChecked(true);
  // A folder that is not there yet: Korvex makes it, and takes it back with the failure.
  const QString chosen = stick + QStringLiteral("/pages/of/reports");
  kxt::ediPdfToPngUserPath(tab)->setText(chosen);
  kxt::raPdfUserPath(tab)->setChecked(true);
  ASSERT_TRUE(kxt::fillUp(stick));
  w.drop(kxt::pdfListView(tab)->viewport(), {pdf});
  kxt::runToEnd(*tab);
  const QStringList rows = pdfRows(tab);
  ASSERT_EQ(rows.size(), 1);
  EXPECT_TRUE(rows.at(0).startsWith(QStringLiteral("Skip|The disk is full: "))) << rows.at(0).toStdString();
  EXPECT_TRUE(rows.at(0).contains(QStringLiteral(" free in ") + chosen + QStringLiteral(".\n") + chosen +
                                  QStringLiteral("/Report.korvex-part")))
      << rows.at(0).toStdString();
  EXPECT_TRUE(rows.at(0).endsWith(QStringLiteral("\nNo space left on device"))) << rows.at(0).toStdString();
  EXPECT_EQ(entries(stick), QStringList({"filler"}));

  // Room for some pages: the room left is read as the move fails, before the pages that
  // reached the disk are taken back.
  const QString many = w.folder.path(QStringLiteral("docs/Many.pdf"));
  ASSERT_TRUE(kxt::makePdf(many, 30, 595, 842));
  QFile::remove(stick + QStringLiteral("/filler"));
  ASSERT_TRUE(kxt::fillUp(stick, 48 * 1024));
  tab->btnPdfClearClick();
  w.drop(kxt::pdfListView(tab)->viewport(), {many});
  kxt::runToEnd(*tab);
  const QString row = pdfRows(tab).value(0);
  EXPECT_TRUE(row.startsWith(QStringLiteral("Skip|The disk is full: "))) << row.toStdString();
  const qint64 after = kx::freeSpaceAt(stick);
  EXPECT_LT(shownFreeBytes(row.mid(row.indexOf(QLatin1Char('|')) + 1)), after / 2) << row.toStdString() << " " << after;
  EXPECT_EQ(entries(stick), QStringList({"filler"}));
}

// Files side by side that fail into folders made for the run take the folders back with the
// last of them, and each reason names the folder that was there, with the room left when the
// write failed: on a full disk, and on a disk that may not be written at all.
TEST(FullDisk, SideBySideFailuresTakeBackTheFoldersAndNameTheFolderThatRefused) {
  kxt::Window w;
  const QString stick = w.folder.root() + QStringLiteral("stick");
  kxt::TmpfsMount mount(stick, 256);
  MOUNT_OR_SKIP(mount);
  w.folder.writeConfig(QStringLiteral("KorvexParameter.cfg"),
                       "[mp3]\nCONV_TYPE=Audio\nCONV_ID=1\nLIST_MENU=To MP3\nExe=FFMPeg.exe\ninput_format=.wav\n"
                       "Parameter=-i \"%1\" -vn -c:a libmp3lame -b:a 192k \"%2.mp3\"\n");
  const QString a = w.folder.path(QStringLiteral("in/a.wav"));
  const QString b = w.folder.path(QStringLiteral("in/b.wav"));
  ASSERT_TRUE(kxt::makeClip(a, 20, false));
  ASSERT_TRUE(kxt::makeClip(b, 20, false));
  ASSERT_TRUE(kxt::fillUp(stick, 48 * 1024));
  TForm4& f = w.start();
  f.st.GlobalInf->SetFFM_Files_At_Once(QStringLiteral("2"));
  w.chooseType(w.typeRow(QStringLiteral("1")));
  kxt::raFFMMyContent(f.TabSheet1)->setChecked(true);
  kxt::ediFFMUserPath(f.TabSheet1)->setText(stick + QStringLiteral("/new/sub"));
  w.drop(kxt::ListView2(f.TabSheet1)->viewport(), {a, b});
  kxt::runToEnd(*f.TabSheet1);
  EXPECT_EQ(w.waitingRows(2), QStringList({"Skip", "Skip"}));
  EXPECT_EQ(entries(stick), QStringList({"filler"}));
  // Read after the run, the room left is what the partial outputs gave back: each row's was read
  // when its write failed, before either partial output went.
  const qint64 after = kx::freeSpaceAt(stick);
  for (int row = 0; row < 2; ++row) {
    const QString tip = kxt::cellTip(kxt::ListView2(f.TabSheet1), row, 2);
    EXPECT_TRUE(tip.startsWith(QStringLiteral("The disk is full: "))) << tip.toStdString();
    EXPECT_TRUE(tip.contains(QStringLiteral(" free in ") + stick + QStringLiteral(".\n"))) << tip.toStdString();
    EXPECT_TRUE(tip.endsWith(QStringLiteral("No space left on device"))) << tip.toStdString();
    EXPECT_LT(shownFreeBytes(tip), after / 2) << tip.toStdString() << " " << after;
  }

  // A disk that may not be written: the folder named is the one that refused.
  QFile::remove(stick + QStringLiteral("/filler"));
  ASSERT_EQ(::mount("tmpfs", QFile::encodeName(stick).constData(), "tmpfs", MS_REMOUNT | MS_RDONLY, nullptr), 0);
  f.TabSheet1->btnFFMClearClick();
  w.drop(kxt::ListView2(f.TabSheet1)->viewport(), {a, b});
  kxt::runToEnd(*f.TabSheet1);
  EXPECT_EQ(w.waitingRows(2), QStringList({"Skip", "Skip"}));
  for (int row = 0; row < 2; ++row) {
    const QString tip = kxt::cellTip(kxt::ListView2(f.TabSheet1), row, 2);
    EXPECT_TRUE(tip.startsWith(QStringLiteral("Korvex may not write in ") + stick + QStringLiteral(".\n")))
        << tip.toStdString();
  }
  EXPECT_EQ(entries(stick), QStringList());
}
