#include <gtest/gtest.h>

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMap>
#include <QMenu>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>

#include <sys/stat.h>
#include <unistd.h>

#include "config/ListState.h"
#include "config/SettingsLocation.h"
#include "config/StateSlot.h"
#include "media/ConversionCommand.h"
#include "pdf/PdfRules.h"
#include "pdf/PdfTab.h"
#include "platform/DesktopFiles.h"
#include "support/KeptListsFile.h"
#include "support/TabControls.h"
#include "support/WindowHarness.h"
#include "util/FileUtils.h"
#include "widgets/OfferBar.h"
#include "widgets/RowActions.h"

using namespace kx;
using kxt::readState;
using kxt::stateFile;

namespace {

const QByteArray kCatalogue =
    "[fast]\nCONV_TYPE=Audio\nCONV_ID=1\nLIST_MENU=Copy\nExe=FFMPeg.exe\ninput_format=.wav\n"
    "Parameter=-i \"%1\" \"%2_out.wav\"\n"
    "[slow]\nCONV_TYPE=Audio\nCONV_ID=3\nLIST_MENU=Slow copy\nExe=FFMPeg.exe\ninput_format=.wav\n"
    "Parameter=-re -i \"%1\" \"%2_out.wav\"\n";

void writeState(const QString& path, const ListState& s) {
  QDir().mkpath(QFileInfo(path).absolutePath());
  kxt::writeFile(path, encodeListState(s));
}

QList<int> numbers(const QAbstractItemView* view) {
  QList<int> out;
  for (const QString& n : kxt::columnTexts(view, 0)) out << n.toInt();
  return out;
}

}  // namespace

// A list survives a kill during its run: the next start offers it back, the running file
// waits again, what it wrote under its partial name is gone, and only the files that were not
// converted are converted.
TEST(KeptLists, AKilledRunComesBackAndOnlyTheFilesNotConvertedAreConverted) {
  kxt::Window w;
  w.folder.writeConfig(QStringLiteral("KorvexParameter.cfg"), kCatalogue);
  QStringList clips;
  for (const auto& [name, seconds] : {std::pair{"a", 1.0}, std::pair{"b", 6.0}, std::pair{"c", 6.0}}) {
    clips << w.folder.path(QStringLiteral("in/") + QLatin1String(name) + QStringLiteral(".wav"));
    ASSERT_TRUE(kxt::makeClip(clips.last(), seconds, false));
  }
  const QString firstOutput = w.folder.root() + QStringLiteral("in/a_out.wav");
  const QString partial = partialOutputPath(w.folder.root() + QStringLiteral("in/b_out.wav"));

  QProcess child;
  child.start(QStringLiteral(KORVEX_LISTS_RUN_CHILD),
              QStringList{w.folder.programDir(), w.folder.driveRoot(), QStringLiteral("3")} + clips);
  ASSERT_TRUE(child.waitForStarted());
  // Killed once the state file says the first (short) file finished and the second one writes;
  // side by side the third writes too, and neither long file can have finished yet.
  const QString file = stateFile(w);
  const bool midRun = kxt::waitUntil(
      [&] {
        const ListState s = readState(file);
        return (s.media.rows.size() == 3 && s.media.rows[0].state == RowState::Finished &&
                s.media.rows[1].state == RowState::Running &&
                s.leftovers.contains({LeftoverKind::PartialFile, partial}) && QFileInfo(partial).size() > 0) ||
               child.state() == QProcess::NotRunning;
      },
      60000);
  ASSERT_TRUE(midRun && child.state() == QProcess::Running) << child.readAllStandardError().constData();
  child.kill();
  ASSERT_TRUE(child.waitForFinished(30000));
  ASSERT_TRUE(kxt::waitUntil([&] { return !IsFileInUse(partial); }, 30000));
  const QDateTime firstMade = QFileInfo(firstOutput).lastModified();

  TForm4& f = w.start();
  // The dead copy's partial output went at the start; the lists wait for the user's choice.
  EXPECT_FALSE(QFileInfo::exists(partial));
  ASSERT_NE(f.offerBar, nullptr);
  EXPECT_EQ(f.offerBar->line(), QStringLiteral("2 files from last time were not converted."));
  EXPECT_EQ(w.waitingRows(2), QStringList());
  f.offerBar->restoreButton()->click();
  EXPECT_EQ(f.offerBar, nullptr);
  EXPECT_EQ(numbers(kxt::ListView2(f.TabSheet1)), QList<int>({1, 2, 3}));
  EXPECT_EQ(w.waitingRows(2), QStringList({"Finished", "Waiting...", "Waiting..."}));

  kxt::runToEnd(*f.TabSheet1);
  EXPECT_EQ(f.TabSheet1->engine().finishedCount(), 2);
  EXPECT_EQ(w.waitingRows(2), QStringList({"Finished", "Finished", "Finished"}));
  EXPECT_EQ(QFileInfo(firstOutput).lastModified(), firstMade);
  EXPECT_GT(QFileInfo(w.folder.root() + QStringLiteral("in/c_out.wav")).size(), 0);
}

// Killed while a PDF's pages move: the next start removes the killed run's working folder and
// its partial page folder, which the run recorded before it made them.
TEST(KeptLists, AKilledPdfRunLeavesNothingAfterTheNextStart) {
  // The working folder on another file system than the output, so every page is copied and
  // flushed on its way: the moves take long enough to be caught in the middle.
  if (!QFileInfo(QStringLiteral("/dev/shm")).isWritable()) GTEST_SKIP() << "no /dev/shm";
  QTemporaryDir shm(QStringLiteral("/dev/shm/korvex-drive-XXXXXX"));
  ASSERT_TRUE(shm.isValid());
  const QString drive = shm.path() + QLatin1Char('/');
  kxt::Window w;
  const QString pdf = w.folder.path(QStringLiteral("docs/p100.pdf"));
  ASSERT_TRUE(kxt::makePdf(pdf, 100));
  const QString out = w.folder.root() + QStringLiteral("out");
  QDir().mkpath(out);
  const QString partial = out + QStringLiteral("/p100.korvex-part");
  const QString work = QDir::cleanPath(pdfWorkPaths(drive).workFolder);

  QProcess child;
  child.start(QStringLiteral(KORVEX_PDF_RUN_CHILD), {w.folder.programDir(), drive, out, pdf});
  ASSERT_TRUE(child.waitForStarted());
  const bool moving = kxt::waitUntil(
      [&] { return QDir(partial).entryList(QDir::Files).size() > 0 || child.state() == QProcess::NotRunning; }, 120000);
  ASSERT_TRUE(moving && child.state() == QProcess::Running) << child.readAllStandardError().constData();
  child.kill();
  ASSERT_TRUE(child.waitForFinished(30000));
  const ListState killed = readState(stateFile(w));
  EXPECT_TRUE(killed.leftovers.contains({LeftoverKind::PartialFolder, partial}));
  ASSERT_TRUE(QFileInfo::exists(work));

  // The next start of the same copy, on the same drive.
  w.platform.setDriveRoot(drive);
  w.start();
  EXPECT_FALSE(QFileInfo::exists(partial));
  EXPECT_FALSE(QFileInfo::exists(work));
}

// Last time's lists as the file holds them: Restore brings the rows back with their numbers
// and states and the lists' settings; Dismiss forgets them.
TEST(KeptLists, RestoreAndDismiss) {
  for (const bool restore : {true, false}) {
    SCOPED_TRACE(restore ? "Restore" : "Dismiss");
    kxt::Window w;
    w.folder.writeConfig(QStringLiteral("KorvexParameter.cfg"), kCatalogue);
    const QString a = w.folder.path(QStringLiteral("in/a.wav"));
    const QString b = w.folder.path(QStringLiteral("in/b.wav"));
    const QString gone = w.folder.root() + QStringLiteral("in/gone.wav");
    const QString pdf = w.folder.path(QStringLiteral("in/p.pdf"));
    for (const QString& p : {a, b, pdf}) kxt::writeFile(p, "x");
    ListState last;
    last.media.typeId = QStringLiteral("1");
    last.media.typeTitle = QStringLiteral("[fast]");  // the section line, as the catalogue names it
    last.media.sameAsSource = false;
    last.media.userFolder = w.folder.root() + QStringLiteral("out");
    last.media.rows = {{1, a, RowState::Finished, {}},
                       {2, b, RowState::Running, {}},
                       {4, gone, RowState::Waiting, {}},
                       {5, a, RowState::Skip, QStringLiteral("It failed")}};
    last.pdf.imageType = QStringLiteral("jpeg");
    last.pdf.dpi = 150;
    last.pdf.rows = {{1, pdf, RowState::Waiting, {}}};
    writeState(stateFile(w), last);

    TForm4& f = w.start();
    ASSERT_NE(f.offerBar, nullptr);
    EXPECT_EQ(f.offerBar->line(), QStringLiteral("3 files from last time were not converted."));
    (restore ? f.offerBar->restoreButton() : f.offerBar->dismissButton())->click();
    EXPECT_EQ(f.offerBar, nullptr);
    const ListState saved = readState(stateFile(w));
    if (restore) {
      EXPECT_EQ(numbers(kxt::ListView2(f.TabSheet1)), QList<int>({1, 2, 4, 5}));
      EXPECT_EQ(w.waitingRows(2), QStringList({"Finished", "Waiting...", "Skip", "Skip"}));
      EXPECT_TRUE(f.TabSheet1->engine().at(2).reason.contains(gone));
      EXPECT_EQ(f.TabSheet1->engine().at(3).reason, QStringLiteral("It failed"));
      EXPECT_EQ(f.TabSheet1->session().selected.Conv_ID, QStringLiteral("1"));
      EXPECT_TRUE(kxt::raFFMMyContent(f.TabSheet1)->isChecked());
      EXPECT_EQ(kxt::ediFFMUserPath(f.TabSheet1)->text(), last.media.userFolder);
      EXPECT_EQ(kxt::columnTexts(kxt::pdfListView(f.TabSheet2), 2), QStringList({"Waiting..."}));
      EXPECT_TRUE(kxt::raPdfJpg(f.TabSheet2)->isChecked());
      EXPECT_TRUE(kxt::raPdf150(f.TabSheet2)->isChecked());
      // From now on the file holds the window's lists.
      EXPECT_EQ(saved.media.rows.size(), 4);
      EXPECT_EQ(saved.media.rows[1].state, RowState::Waiting);
    } else {
      EXPECT_EQ(f.TabSheet1->engine().count(), 0);
      EXPECT_EQ(f.TabSheet2->engine().count(), 0);
      EXPECT_TRUE(saved.listsEmpty());
    }
  }
}

// Rows that come back still to convert are read as added ones are: a clip shows its length, a
// PDF its pages, and a file that is no media says why at once.
TEST(KeptLists, RestoredRowsShowWhatTheirFilesAre) {
  kxt::Window w;
  w.folder.writeConfig(QStringLiteral("KorvexParameter.cfg"), kCatalogue);
  const QString clip = w.folder.path(QStringLiteral("in/clip.wav"));
  const QString damaged = w.folder.path(QStringLiteral("in/damaged.wav"));
  const QString pdf = w.folder.path(QStringLiteral("in/p.pdf"));
  ASSERT_TRUE(kxt::makeClip(clip, 2, false));
  ASSERT_TRUE(kxt::makePdf(pdf, 3));
  kxt::writeFile(damaged, "no sound at all");
  ListState last;
  last.media.typeId = QStringLiteral("1");
  last.media.typeTitle = QStringLiteral("[fast]");
  last.media.rows = {{1, clip, RowState::Waiting, {}}, {2, damaged, RowState::Running, {}}};
  last.pdf.rows = {{1, pdf, RowState::Waiting, {}}};
  writeState(stateFile(w), last);

  TForm4& f = w.start();
  ASSERT_NE(f.offerBar, nullptr);
  f.offerBar->restoreButton()->click();
  QAbstractItemView* media = kxt::ListView2(f.TabSheet1);
  QAbstractItemView* pdfs = kxt::pdfListView(f.TabSheet2);
  ASSERT_TRUE(kxt::waitUntil(
      [&] {
        return kxt::cellText(media, 0, 3) == QLatin1String("0:02") && !f.TabSheet1->engine().at(1).reason.isEmpty() &&
               kxt::cellText(pdfs, 0, 3) == QLatin1String("3");
      },
      60000))
      << kxt::cellText(media, 0, 3).toStdString() << " / " << kxt::cellText(pdfs, 0, 3).toStdString();
  EXPECT_EQ(w.waitingRows(2), QStringList({"Waiting...", "Waiting..."}));
  EXPECT_EQ(f.TabSheet1->findChild<QLabel*>(QStringLiteral("lblTotals"))->text(),
            QStringLiteral("Waiting: 2 files, 0:02+ in all"));
}

// With the offer turned off in the settings, last time's lists are forgotten at the start.
TEST(KeptLists, TheOfferCanBeTurnedOff) {
  kxt::Window w;
  w.folder.writeConfig(QStringLiteral("KorvexParameter.cfg"), kCatalogue);
  const QString a = w.folder.path(QStringLiteral("in/a.wav"));
  kxt::writeFile(a, "x");
  ListState last;
  last.media.rows = {{1, a, RowState::Waiting, {}}};
  writeState(stateFile(w), last);
  w.folder.writeConfig(QStringLiteral("KorvexSet.cfg"), "Restore_Lists_Flg=OFF\r\n");
  TForm4& f = w.start();
  EXPECT_EQ(f.offerBar, nullptr);
  EXPECT_EQ(f.TabSheet1->engine().count(), 0);
  EXPECT_TRUE(readState(stateFile(w)).listsEmpty());
}

namespace {

class RecordingDesktopFiles : public DesktopFiles {
 public:
  void open(const QString& path) override { calls << QStringLiteral("open ") + path; }
  void showInFolder(const QString& path) override { calls << QStringLiteral("show ") + path; }
  QStringList calls;
};

class SeamPlatform : public kxt::TestPlatform {
 public:
  using TestPlatform::TestPlatform;
  DesktopFiles& desktopFiles() const override { return files; }
  mutable RecordingDesktopFiles files;
};

}  // namespace

// Opening what a finished row made and showing it in its folder go through the platform's
// desktop files.
TEST(KeptLists, RowActionsOpenThroughThePlatform) {
  kxt::ProgramFolder folder;
  folder.writeConfig(QStringLiteral("KorvexParameter.cfg"), kCatalogue);
  SeamPlatform platform(folder);
  kxt::ScriptedDialogs dialogs;
  TForm4 f(platform, dialogs, QStringList{});
  f.finishTabs();
  const QString clip = folder.path(QStringLiteral("in/a.wav"));
  ASSERT_TRUE(kxt::makeClip(clip, 1, false));
  QTreeWidget* types = kxt::ListView1(f.TabSheet1);
  for (int i = 0; i < types->topLevelItemCount(); ++i)
    if (types->topLevelItem(i)->text(3) == QStringLiteral("1")) types->setCurrentItem(types->topLevelItem(i));
  f.TabSheet1->ListView1Change();
  f.TabSheet1->addToWaitingList(clip, false);
  kxt::runToEnd(*f.TabSheet1);
  ASSERT_EQ(f.TabSheet1->engine().at(0).state, RowState::Finished);
  const QString output = f.TabSheet1->engine().at(0).output;
  ASSERT_FALSE(output.isEmpty());

  kx::ReportView* view = kxt::ListView2(f.TabSheet1);
  view->setCurrentIndex(f.TabSheet1->engine().list().index(0, 0));
  auto* actions = view->findChild<RowActions*>();
  ASSERT_NE(actions, nullptr);
  QMenu* menu = actions->menuForCurrentRow();
  for (const char* name : {"openOutput", "showOutput"}) {
    auto* action = menu->findChild<QAction*>(QLatin1String(name));
    if (!action) action = actions->findChild<QAction*>(QLatin1String(name));
    ASSERT_NE(action, nullptr) << name;
    action->trigger();
  }
  EXPECT_EQ(platform.files.calls, QStringList({QStringLiteral("open ") + output, QStringLiteral("show ") + output}));
  // What the desktop could not open at all is said, with the file's path.
  EXPECT_TRUE(dialogs.messages.isEmpty());
  Q_EMIT platform.files.cannotOpen(output);
  ASSERT_EQ(dialogs.messages.size(), 1);
  EXPECT_EQ(dialogs.messages.first(),
            QStringLiteral("Nothing on this computer could open this file or its folder: ") + output);
  f.close();
}

// Retry acts on every failed row chosen, and leaves the other rows as they are.
TEST(KeptLists, RetryTriesEveryChosenFailedRowAgain) {
  kxt::Window w;
  w.folder.writeConfig(QStringLiteral("KorvexParameter.cfg"), kCatalogue);
  ListState last;
  last.media.typeId = QStringLiteral("1");
  last.media.typeTitle = QStringLiteral("[fast]");
  // One row waits, so the lists are offered back; b is finished, the others failed.
  const QMap<QString, RowState> rows{{"a", RowState::Skip},
                                     {"b", RowState::Finished},
                                     {"c", RowState::Skip},
                                     {"d", RowState::Waiting},
                                     {"e", RowState::Skip}};
  for (auto row = rows.cbegin(); row != rows.cend(); ++row) {
    const QString path = w.folder.path(QStringLiteral("in/%1.wav").arg(row.key()));
    kxt::writeFile(path, "x");
    last.media.rows << SavedRow{int(last.media.rows.size()) + 1, path, row.value(),
                                row.value() == RowState::Skip ? QStringLiteral("It failed") : QString()};
  }
  writeState(stateFile(w), last);
  TForm4& f = w.start();
  ASSERT_NE(f.offerBar, nullptr);
  f.offerBar->restoreButton()->click();
  kx::ReportView* view = kxt::ListView2(f.TabSheet1);
  view->setCurrentIndex(view->model()->index(0, 0));
  for (int row : {1, 2})
    view->selectionModel()->select(view->model()->index(row, 0),
                                   QItemSelectionModel::Select | QItemSelectionModel::Rows);
  auto* actions = view->findChild<RowActions*>();
  ASSERT_NE(actions, nullptr);
  QAction* retry = actions->menuForCurrentRow()->findChild<QAction*>(QStringLiteral("retry"));
  if (!retry) retry = actions->findChild<QAction*>(QStringLiteral("retry"));
  ASSERT_NE(retry, nullptr);
  ASSERT_TRUE(retry->isEnabled());
  retry->trigger();
  EXPECT_EQ(w.waitingRows(2), QStringList({"Waiting...", "Finished", "Waiting...", "Waiting...", "Skip"}));
}

// Something else in place of the state file (a FIFO that no one writes, a link to a device
// that never ends) never holds up the start: it is set aside as an unreadable file is.
TEST(KeptLists, AStateFileThatIsNoRegularFileIsSetAsideAndTheWindowStarts) {
  for (const char* kind : {"fifo", "device"}) {
    kxt::Window w;
    const QString file = stateFile(w);
    QDir().mkpath(QFileInfo(file).absolutePath());
    if (QLatin1String(kind) == QLatin1String("fifo"))
      ASSERT_EQ(::mkfifo(QFile::encodeName(file).constData(), 0600), 0);
    else
      ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), file));
    TForm4& f = w.start();
    EXPECT_TRUE(f.started()) << kind;
    EXPECT_TRUE(f.isVisible()) << kind;
    EXPECT_EQ(f.offerBar, nullptr) << kind;
    const QFileInfo aside(file + QStringLiteral(".unreadable"));
    EXPECT_TRUE(aside.exists() || aside.isSymLink()) << kind;
    EXPECT_FALSE(aside.isFile() && !aside.isSymLink()) << kind;
    EXPECT_TRUE(kxt::mLog(f.TabSheet1)->toPlainText().contains(QStringLiteral("Not a regular file"))) << kind;
  }
}

// A state folder beside the program that can no longer be written (here a read-only mount of
// it, which binds root too) is still read: its lists are offered, and the log and the offer say
// that they are kept elsewhere from now on.
TEST(KeptLists, ListsInAStateFolderThatCannotBeWrittenAreOfferedAndTheMoveIsSaid) {
  kxt::Window w;
  w.folder.writeConfig(QStringLiteral("KorvexParameter.cfg"), kCatalogue);
  const QString folder = stateFolder(w.folder.programDir(), w.platform.userConfigDir());
  ListState s;
  s.media.typeId = QStringLiteral("3");
  s.media.rows = {{1, w.folder.path(QStringLiteral("in/a.wav")), RowState::Finished, {}},
                  {2, w.folder.path(QStringLiteral("in/b.wav")), RowState::Waiting, {}},
                  {3, w.folder.path(QStringLiteral("in/c.wav")), RowState::Running, {}}};
  for (const SavedRow& row : s.media.rows) kxt::writeFile(row.path, "RIFF");
  writeState(stateFile(w), s);
  kxt::BindMount readOnly;
  QString why;
  if (::geteuid() == 0) {
    ASSERT_TRUE(readOnly.mount(folder, folder, &why, true)) << why.toStdString();
  } else {
    for (const QString& d : {folder + QStringLiteral("copy-1"), folder})
      ASSERT_TRUE(QFile::setPermissions(d, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
  }
  ASSERT_FALSE(QFileInfo(folder).isWritable());

  TForm4& f = w.start();
  ASSERT_NE(f.offerBar, nullptr);
  EXPECT_EQ(f.offerBar->line(), QStringLiteral("2 files from last time were not converted. They cannot be kept where "
                                               "they were, so from now on they are kept in your own settings folder."));
  const QString log = kxt::mLog(f.TabSheet1)->toPlainText();
  EXPECT_TRUE(log.contains(QStringLiteral("The lists kept in %1 cannot be kept there any more").arg(folder)))
      << log.toStdString();
  f.offerBar->restoreButton()->click();
  EXPECT_EQ(w.waitingRows(2), QStringList({"Finished", "Waiting...", "Waiting..."}));
  if (::geteuid() != 0)
    QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}
