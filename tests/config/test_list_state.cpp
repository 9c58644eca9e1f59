/*
 * Tests how the window's lists are kept across starts. encodeListState and decodeListState turn a
 * ListState into file bytes and back. The free helpers decide how rows come back, whether the
 * offer is on and which folder holds the state. ListStateStore ties these together: open claims a
 * slot folder for this running copy, sets aside unreadable files and clears what dead copies
 * recorded. After that, setListSource and listsChanged schedule saves, which flush or close write
 * at once, and the offer of last time's lists lasts until restore or dismiss.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "config/ListStateStore.h"
#include "config/SettingsLocation.h"
#include "support/TestSupport.h"

using namespace kx;

namespace {

// Every field takes a value other than its default, so a round trip that drops or swaps one fails.
// The rows cover all four states, a non-ASCII path and a reason with a line break, and the
// leftovers hold one record of each kind.
ListState sampleState() {
  ListState s;
  s.media.typeId = QStringLiteral("3");
  s.media.typeTitle = QStringLiteral("slow");
  s.media.sameAsSource = false;
  s.media.userFolder = QStringLiteral("~/Out folder");
  s.media.rows = {{1, QStringLiteral("/in/a.wav"), RowState::Finished, {}},
                  {2, QStringLiteral("/in/b ü.wav"), RowState::Running, {}},
                  {3, QStringLiteral("/in/c.wav"), RowState::Skip, QStringLiteral("damaged\nline two")},
                  {4, QStringLiteral("/in/d.wav"), RowState::Waiting, {}}};
  s.pdf.imageType = QStringLiteral("jpeg");
  s.pdf.dpi = 72;
  s.pdf.withPdfName = true;
  s.pdf.besidePdf = false;
  s.pdf.userFolder = QStringLiteral("/pages");
  s.pdf.rows = {{1, QStringLiteral("/docs/r.pdf"), RowState::Waiting, {}}};
  s.packaging.rows = {{1, QStringLiteral("/media/x.mp4"), RowState::Waiting, {}}};
  s.leftovers = {{LeftoverKind::PartialFile, QStringLiteral("/out/b.korvex-part.mp3")},
                 {LeftoverKind::WorkFolder, QStringLiteral("/home/u/ConvertPDFToImageTmpFolder132")},
                 {LeftoverKind::PartialFolder, QStringLiteral("/docs/r.korvex-part")}};
  return s;
}

// Compares field by field rather than whole states, so a failure names the field that came back
// changed.
void expectSame(const ListState& a, const ListState& b) {
  EXPECT_EQ(a.media.typeId, b.media.typeId);
  EXPECT_EQ(a.media.typeTitle, b.media.typeTitle);
  EXPECT_EQ(a.media.sameAsSource, b.media.sameAsSource);
  EXPECT_EQ(a.media.userFolder, b.media.userFolder);
  EXPECT_EQ(a.media.rows, b.media.rows);
  EXPECT_EQ(a.pdf.imageType, b.pdf.imageType);
  EXPECT_EQ(a.pdf.dpi, b.pdf.dpi);
  EXPECT_EQ(a.pdf.withPdfName, b.pdf.withPdfName);
  EXPECT_EQ(a.pdf.besidePdf, b.pdf.besidePdf);
  EXPECT_EQ(a.pdf.userFolder, b.pdf.userFolder);
  EXPECT_EQ(a.pdf.rows, b.pdf.rows);
  EXPECT_EQ(a.packaging.rows, b.packaging.rows);
  EXPECT_EQ(a.leftovers, b.leftovers);
}

// The lists a window would hand the store.
ListState windowLists(const QString& path, RowState state) {
  // Only the media list gets a row, numbered 1. The PDF and packaging lists stay empty, so whether
  // the saved lists count as empty rests on this one row and its state.
  ListState s;
  s.media.rows = {{1, path, state, {}}};
  return s;
}

// A decode failure is recorded with its reason, but the function still returns s, so the caller's
// checks then run on whatever the decoder left in it.
ListState readBack(const QString& file) {
  ListState s;
  QString reason;
  EXPECT_TRUE(decodeListState(kxt::readAll(file), &s, &reason)) << reason.toStdString();
  return s;
}

}  // namespace

TEST(ListState, EveryListAndRecordComesBackAsSaved) {
  const ListState s = sampleState();
  ListState back;
  QString reason;
  ASSERT_TRUE(decodeListState(encodeListState(s), &back, &reason)) << reason.toStdString();
  expectSame(back, s);
  // Only the waiting and running rows of the media and PDF lists, and the packaging list.
  EXPECT_EQ(unconvertedCount(s), 4);
  // Tracing the sample: media rows 2 (running) and 4 (waiting), the waiting PDF row and the
  // waiting packaging row make 4. The finished and skipped media rows are not counted, and a
  // default state counts 0.
  EXPECT_EQ(unconvertedCount(ListState()), 0);
}

TEST(ListState, FilesThatCannotBeTakenSayWhy) {
  const QByteArray whole = encodeListState(sampleState());
  // The broken inputs are edits of real output. This replacement and the one below find their
  // target only because the encoder writes the version key as "korvex-lists": 1 and the row state
  // as "running"; if that text differs, the copies stay whole and decode.
  QByteArray otherVersion = whole;
  otherVersion.replace("\"korvex-lists\": 1", "\"korvex-lists\": 2");
  QByteArray badState = whole;
  badState.replace("\"running\"", "\"sleeping\"");
  const struct {
    QByteArray bytes;
    const char* reason;
  } cases[] = {
      {"", "the file is empty"},
      {" \r\n", "the file is empty"},
      {whole.left(whole.size() / 2), "not readable at byte"},
      {otherVersion, "version 2, not 1"},
      {"{\"media\": {}}", "version none, not 1"},
      {"[1, 2]", "not readable: no object"},
      {badState, "unexpected value of \"state\""},
      {"{\"korvex-lists\": 1, \"pdf\": {\"dpi\": \"high\"}}", "unexpected value of \"dpi\""},
      {"{\"korvex-lists\": 1, \"pdf\": {\"dpi\": 5e113}}", "unexpected value of \"dpi\""},
      {"{\"korvex-lists\": 1, \"media\": {\"rows\": [{\"number\": -1e300, \"path\": \"/a\"}]}}",
       "unexpected value of \"number\""},
      {"{\"korvex-lists\": 1, \"leftovers\": [{\"kind\": \"anything\", \"path\": \"/x\"}]}",
       "unexpected value of \"leftovers\""},
  };
  // Reasons are checked by their start only, since a message may go on with detail such as the
  // byte it stopped at. A text of whitespace only counts as empty, and out-of-range numbers such
  // as 5e113 or -1e300 are refused like a text in their place.
  for (const auto& c : cases) {
    ListState s;
    QString reason;
    EXPECT_FALSE(decodeListState(c.bytes, &s, &reason)) << c.bytes.constData();
    EXPECT_TRUE(reason.startsWith(QLatin1String(c.reason))) << reason.toStdString();
  }
  ListState s;
  QString reason;
  // An object holding only the version is a valid file: every list and record is absent, so the
  // state reads as empty.
  EXPECT_TRUE(decodeListState("{\"korvex-lists\": 1}", &s, &reason)) << reason.toStdString();
  EXPECT_TRUE(s.listsEmpty());
}

TEST(ListState, RestoredRowsWaitAgainAndFilesThatWentAreSkipped) {
  const QList<SavedRow> saved = {{1, QStringLiteral("/in/done.wav"), RowState::Finished, {}},
                                 {2, QStringLiteral("/in/running.wav"), RowState::Running, {}},
                                 {3, QStringLiteral("/in/gone-running.wav"), RowState::Running, {}},
                                 {4, QStringLiteral("/in/failed.wav"), RowState::Skip, QStringLiteral("damaged")},
                                 {5, QStringLiteral("/in/gone.wav"), RowState::Waiting, {}},
                                 {6, QStringLiteral("/in/gone-done.wav"), RowState::Finished, {}},
                                 {7, QStringLiteral("/in/waiting.wav"), RowState::Waiting, {}}};
  // Any path containing "gone" counts as missing, so the test needs no files on disk.
  const auto exists = [](const QString& path) { return !path.contains(QLatin1String("gone")); };
  const QList<SavedRow> expected = {
      {1, QStringLiteral("/in/done.wav"), RowState::Finished, {}},
      {2, QStringLiteral("/in/running.wav"), RowState::Waiting, {}},
      {3, QStringLiteral("/in/gone-running.wav"), RowState::Skip,
       QStringLiteral("The file no longer exists: /in/gone-running.wav")},
      {4, QStringLiteral("/in/failed.wav"), RowState::Skip, QStringLiteral("damaged")},
      {5, QStringLiteral("/in/gone.wav"), RowState::Skip, QStringLiteral("The file no longer exists: /in/gone.wav")},
      {6, QStringLiteral("/in/gone-done.wav"), RowState::Finished, {}},
      {7, QStringLiteral("/in/waiting.wav"), RowState::Waiting, {}}};
  // Only waiting and running rows are checked for their file. A present running row goes back to
  // waiting, and a missing waiting or running row becomes a skip with a reason. Finished and
  // skipped rows keep their state and reason even when missing, as row 6 shows, and an empty
  // template gives the English reason.
  EXPECT_EQ(restoredRows(saved, exists, QString()), expected);
  // The template's %1 takes the path: index 4 is row 5, /in/gone.wav, giving "Weg: /in/gone.wav".
  EXPECT_EQ(restoredRows(saved, exists, QStringLiteral("Weg: %1")).at(4).reason, QStringLiteral("Weg: /in/gone.wav"));
}

TEST(ListState, OfferSettingIsOnUnlessOff) {
  const struct {
    const char* value;
    bool offer;
  } cases[] = {{"", true},     {"ON", true},      {"on", true},  {"yes", true},
               {"OFF", false}, {" off\t", false}, {"Off", false}};
  // Only a value that reads off after trimming, in any letter case, turns the offer off; the empty
  // value and any other word leave it on.
  for (const auto& c : cases) EXPECT_EQ(offerListsBack(QString::fromLatin1(c.value)), c.offer) << c.value;

  TGlobalInfo g;
  kxt::ProgramFolder folder(false);
  const QString path = folder.path(QStringLiteral("KorvexSet.cfg"));
  kxt::writeFile(path, "Usb_Key_Protection_Flg=ON\r\nrestore_lists_flg=OFF\r\n");
  // The OFF written on the restore_lists_flg line reaches the getter, while a TGlobalInfo that
  // read no file keeps the offer on.
  ASSERT_TRUE(getConvSetInfo(path, g).ok);
  EXPECT_FALSE(offerListsBack(g.GetRestore_Lists_Flg()));
  EXPECT_TRUE(offerListsBack(TGlobalInfo().GetRestore_Lists_Flg()));
  // The settings' writer keeps the line as it is.
  ASSERT_TRUE(saveSettingsFile(path, {false, false, 1, QString()}).written);
  // Saving other settings rewrites the file, and this check shows the restore line kept byte for
  // byte, CRLF ends included.
  EXPECT_TRUE(kxt::readAll(path).contains("\r\nrestore_lists_flg=OFF\r\n"));
}

TEST(ListState, StateFolderBesideTheSettings) {
  kxt::ProgramFolder folder(false);
  QTemporaryDir user;
  const QString userDir = user.path() + QLatin1Char('/');
  // By default the state folder sits in the configuration folder beside the program.
  EXPECT_EQ(stateFolder(folder.programDir(), userDir), folder.configDir() + QStringLiteral("KorvexState/"));
  // Settings kept per user: the state goes with them.
  kxt::writeFile(userDir + QStringLiteral("KorvexSet.cfg"), "SavePath_Type=1\r\n");
  // Once a KorvexSet.cfg exists in the user folder, the state follows it there.
  EXPECT_EQ(stateFolder(folder.programDir(), userDir), userDir + QStringLiteral("KorvexState/"));
  QFile::remove(userDir + QStringLiteral("KorvexSet.cfg"));
  // No configuration folder beside the program to write in.
  QDir(folder.configDir()).removeRecursively();
  // With the settings file removed again, the user folder is still chosen, now because the
  // program's configuration folder is gone.
  EXPECT_EQ(stateFolder(folder.programDir(), userDir), userDir + QStringLiteral("KorvexState/"));
}

TEST(ListStateFile, UnreadableFilesAreSetAsideAndTheStartIsClean) {
  const QByteArray whole = encodeListState(sampleState());
  QByteArray otherVersion = whole;
  otherVersion.replace("\"korvex-lists\": 1", "\"korvex-lists\": 7");
  // A file cut in half, an empty file and one of another version are each unreadable, yet opening
  // still succeeds with empty lists.
  const QByteArray cases[] = {whole.left(whole.size() / 2), QByteArray(), otherVersion};
  for (const QByteArray& bytes : cases) {
    QTemporaryDir dir;
    // This store takes the slot folder copy-1, so a file placed there beforehand is what open
    // reads.
    const QString file = dir.path() + QStringLiteral("/copy-1/") + StateSlot::fileName();
    kxt::writeFile(file, bytes);
    ListStateStore store(dir.path());
    const StateOpening o = store.open(true);
    ASSERT_TRUE(o.ok) << o.error.toStdString();
    EXPECT_EQ(store.filePath(), file);
    EXPECT_TRUE(o.state.listsEmpty());
    EXPECT_FALSE(store.offering());
    EXPECT_FALSE(o.unreadableReason.isEmpty());
    // The bytes move, unchanged, to the same name with .unreadable added, and the log names that
    // path; nothing is left under the file's own name.
    EXPECT_EQ(o.setAsidePath, file + QStringLiteral(".unreadable"));
    EXPECT_EQ(kxt::readAll(o.setAsidePath), bytes);
    ASSERT_EQ(o.logLines.size(), 1);
    EXPECT_TRUE(o.logLines.first().contains(o.setAsidePath)) << o.logLines.first().toStdString();
    EXPECT_FALSE(QFileInfo::exists(file));

    // The next save starts a new file; an earlier file set aside keeps its name.
    store.setListSource([] { return windowLists(QStringLiteral("/in/x.wav"), RowState::Waiting); });
    store.listsChanged();
    ASSERT_TRUE(store.flush().ok);
    EXPECT_EQ(readBack(file).media.rows.size(), 1);
    store.close();
    kxt::writeFile(file, "{");
    ListStateStore again(dir.path());
    // Since .unreadable is already taken, the second file set aside gets .unreadable-2 rather than
    // replacing the first.
    EXPECT_EQ(again.open(true).setAsidePath, file + QStringLiteral(".unreadable-2"));
  }
}

TEST(ListStateFile, ChangesAreSavedTogetherAfterAPause) {
  QTemporaryDir dir;
  // A 20 ms pause keeps the test short: saves wait that long after the last change.
  ListStateStore store(dir.path(), std::chrono::milliseconds(20));
  ASSERT_TRUE(store.open(true).ok);
  int asked = 0;
  store.setListSource([&] {
    ++asked;
    return windowLists(QStringLiteral("/in/a.wav"), RowState::Running);
  });
  for (int i = 0; i < 5; ++i) store.listsChanged();
  EXPECT_FALSE(QFileInfo::exists(store.filePath()));
  ASSERT_TRUE(kxt::waitUntil([&] { return asked > 0; }, 10000));
  QCoreApplication::processEvents();
  // Running pending events lets any further timer fire, so a count of 1 shows that the five
  // changes made one save and one read of the lists.
  EXPECT_EQ(asked, 1);
  EXPECT_EQ(readBack(store.filePath()).media.rows.first().state, RowState::Running);

  // What a running file writes is on disk when the call returns, with the lists of the moment.
  ASSERT_TRUE(store.recordLeftover(LeftoverKind::PartialFile, QStringLiteral("/out/a.korvex-part.mp3")).ok);
  EXPECT_EQ(readBack(store.filePath()).leftovers.size(), 1);
  // That its work ended goes with the next save: the record outlives the call, not the pause.
  ASSERT_TRUE(store.forgetLeftover(QStringLiteral("/out/a.korvex-part.mp3")).ok);
  EXPECT_EQ(readBack(store.filePath()).leftovers.size(), 1);
  ASSERT_TRUE(kxt::waitUntil([&] { return readBack(store.filePath()).leftovers.isEmpty(); }, 10000));
  // Three reads of the lists: the save after the pause, the one recordLeftover makes at once, and
  // the one after the pause that follows forgetLeftover.
  EXPECT_EQ(asked, 3);
  // Forgotten just before the window closes: the closing save takes it.
  ASSERT_TRUE(store.recordLeftover(LeftoverKind::PartialFile, QStringLiteral("/out/b.korvex-part.mp3")).ok);
  ASSERT_TRUE(store.forgetLeftover(QStringLiteral("/out/b.korvex-part.mp3")).ok);
  const QString file = store.filePath();
  // close writes the forgotten record away at once, without waiting for the pause.
  store.close();
  EXPECT_TRUE(readBack(file).leftovers.isEmpty());
}

TEST(ListStateFile, LastTimesListsAreOfferedUntilTheUserChooses) {
  for (const bool restore : {true, false}) {
    QTemporaryDir dir;
    {
      ListStateStore first(dir.path());
      ASSERT_TRUE(first.open(true).ok);
      first.setListSource([] { return sampleState(); });
      first.listsChanged();
      // flush writes at once, so the file holds the sample before the store is dropped without
      // close.
      ASSERT_TRUE(first.flush().ok);
      // Killed: the slot is let go without a word.
    }
    ListStateStore next(dir.path());
    const StateOpening o = next.open(true);
    ASSERT_TRUE(o.ok);
    EXPECT_TRUE(next.offering());
    // The offered count matches unconvertedCount of the sample, 4. The offered lists carry no
    // leftovers, although the source returned three.
    EXPECT_EQ(next.offeredCount(), 4);
    EXPECT_EQ(next.offered().media.rows, sampleState().media.rows);
    EXPECT_EQ(next.offered().pdf.dpi, 72);
    EXPECT_TRUE(next.offered().leftovers.isEmpty());

    // A start with a file argument changes the window's lists; the offer stays in the file.
    next.setListSource([] { return windowLists(QStringLiteral("/in/started.wav"), RowState::Waiting); });
    next.listsChanged();
    next.flush();
    // While the offer stands, a save leaves last time's rows in the file instead of the window's.
    EXPECT_EQ(readBack(next.filePath()).media.rows, sampleState().media.rows);

    if (restore)
      next.restore();
    else
      next.dismiss();
    EXPECT_FALSE(next.offering());
    EXPECT_EQ(next.offeredCount(), 0);
    // Restore and dismiss both end the offer and write the window's lists at once, with no flush
    // in between.
    EXPECT_EQ(readBack(next.filePath()).media.rows.first().path, QStringLiteral("/in/started.wav"));
  }
}

TEST(ListStateFile, NothingIsOfferedWhenTheOfferIsOffOrAllWasConverted) {
  ListState done = windowLists(QStringLiteral("/in/a.wav"), RowState::Finished);
  done.pdf.rows = {{1, QStringLiteral("/docs/a.pdf"), RowState::Skip, QStringLiteral("damaged")}};
  const struct {
    ListState saved;
    bool offer;
  } cases[] = {{sampleState(), false}, {done, true}};
  for (const auto& c : cases) {
    QTemporaryDir dir;
    {
      ListStateStore first(dir.path());
      ASSERT_TRUE(first.open(true).ok);
      first.setListSource([&] { return c.saved; });
      first.listsChanged();
      ASSERT_TRUE(first.flush().ok);
    }
    ListStateStore next(dir.path());
    ASSERT_TRUE(next.open(c.offer).ok);
    EXPECT_FALSE(next.offering());
    EXPECT_TRUE(next.offered().listsEmpty());
    // Last time's lists are forgotten at once.
    EXPECT_TRUE(readBack(next.filePath()).listsEmpty());
  }
}

TEST(ListStateFile, EachRunningCopyHasASlotAndItsLeftoversAreNotTouched) {
  QTemporaryDir dir;
  QTemporaryDir out;
  const QString partial = out.path() + QStringLiteral("/clip.korvex-part.mp3");
  kxt::writeFile(partial, "partial");
  ListStateStore running(dir.path());
  ASSERT_TRUE(running.open(true).ok);
  ASSERT_TRUE(running.recordLeftover(LeftoverKind::PartialFile, partial).ok);

  // A second store on the same folder, while the first is open, gets its own slot and treats the
  // first as alive: it removes nothing, and the first's record stays.
  ListStateStore second(dir.path());
  const StateOpening o = second.open(true);
  ASSERT_TRUE(o.ok);
  EXPECT_NE(second.filePath(), running.filePath());
  EXPECT_TRUE(o.removed.isEmpty());
  EXPECT_TRUE(QFileInfo::exists(partial));
  EXPECT_EQ(readBack(running.filePath()).leftovers.size(), 1);
}

TEST(ListStateFile, OnlyRecordedPartialNamesOfDeadCopiesGo) {
  QTemporaryDir dir;
  QTemporaryDir out;
  const QString o = out.path() + QLatin1Char('/');
  kxt::writeFile(o + QStringLiteral("clip.korvex-part.mp3"), "partial");
  kxt::writeFile(o + QStringLiteral("clip.mp3"), "finished output");
  kxt::writeFile(o + QStringLiteral("pages.korvex-part/001.png"), "page");
  const QString work = o + QStringLiteral("ConvertPDFToImageTmpFolder132");
  kxt::writeFile(work + QStringLiteral("/PDFToImageTmp.pdf"), "copy");
  kxt::writeFile(work + QStringLiteral("/PDF2/PDFToImageTmp/PDFToImageTmp-1.png"), "page");
  kxt::writeFile(o + QStringLiteral("notes.korvex-part.txt"), "a folder was recorded here");
  kxt::writeFile(o + QStringLiteral("unrecorded.korvex-part.mp3"), "another program's");
  ListState dead;
  dead.leftovers = {{LeftoverKind::PartialFile, o + QStringLiteral("clip.korvex-part.mp3")},
                    {LeftoverKind::PartialFile, o + QStringLiteral("clip.mp3")},  // never a final name
                    {LeftoverKind::PartialFolder, o + QStringLiteral("pages.korvex-part")},
                    {LeftoverKind::WorkFolder, work},
                    {LeftoverKind::PartialFolder, o + QStringLiteral("notes.korvex-part.txt")},  // now a file
                    {LeftoverKind::PartialFile, o + QStringLiteral("gone.korvex-part.mp3")}};
  // copy-3 holds a state file that no open store owns, so open treats it as a dead copy's file and
  // weighs each leftover record.
  kxt::writeFile(dir.path() + QStringLiteral("/copy-3/") + StateSlot::fileName(), encodeListState(dead));

  ListStateStore store(dir.path());
  const StateOpening opened = store.open(true, {work});
  ASSERT_TRUE(opened.ok);
  // Removed, in record order, are the partial file, the partial folder with its page and the work
  // folder with its nested pages. clip.mp3 stays though recorded as a partial file, and so do the
  // folder record that now names a file and the unrecorded partial file. The missing file is not
  // listed.
  EXPECT_EQ(opened.removed,
            QStringList({o + QStringLiteral("clip.korvex-part.mp3"), o + QStringLiteral("pages.korvex-part"), work}));
  EXPECT_EQ(QDir(o).entryList(QDir::AllEntries | QDir::NoDotAndDotDot, QDir::Name),
            QStringList({QStringLiteral("clip.mp3"), QStringLiteral("notes.korvex-part.txt"),
                         QStringLiteral("unrecorded.korvex-part.mp3")}));
  // The dead copy's slot held nothing else: it is gone.
  EXPECT_FALSE(QFileInfo::exists(dir.path() + QStringLiteral("/copy-3")));
}

// A state file written by hand, damaged, or planted by another program removes nothing that a
// run could not have made: a user's folder, a folder under the working folder's name in another
// place or holding a user's file, a page folder holding a document, a file under a final name,
// and links to them all stay, each with a line in the log.
TEST(ListStateFile, ARecordRemovesOnlyWhatARunCouldHaveMade) {
  QTemporaryDir dir;
  QTemporaryDir home;
  const QString h = home.path() + QLatin1Char('/');
  const QString work = h + QStringLiteral("drive/ConvertPDFToImageTmpFolder132");
  kxt::writeFile(h + QStringLiteral("victim-dir/thesis.odt"), "years of work");
  kxt::writeFile(h + QStringLiteral("elsewhere/ConvertPDFToImageTmpFolder132/PDFToImageTmp.pdf"), "a copy");
  kxt::writeFile(work + QStringLiteral("/PDFToImageTmp.pdf"), "a copy");
  // The work folder holds notes.txt, a file no run writes, so it too must stay.
  kxt::writeFile(work + QStringLiteral("/notes.txt"), "the user's");
  kxt::writeFile(h + QStringLiteral("docs.korvex-part/letter.odt"), "the user's");
  // The page lies below PDF1 rather than directly in the partial folder.
  kxt::writeFile(h + QStringLiteral("empty.korvex-part/PDF1/001.png"), "a page below a folder");
  kxt::writeFile(h + QStringLiteral("file.txt"), "the user's");
  // A symbolic link to the user's folder; removing through it would reach thesis.odt.
  ASSERT_TRUE(QFile::link(h + QStringLiteral("victim-dir"), h + QStringLiteral("link-dir")));
  const QStringList planted = {h + QStringLiteral("victim-dir"),
                               h + QStringLiteral("elsewhere/ConvertPDFToImageTmpFolder132"),
                               work,
                               h + QStringLiteral("link-dir"),
                               h + QStringLiteral("docs.korvex-part"),
                               h + QStringLiteral("empty.korvex-part"),
                               h + QStringLiteral("file.txt")};
  ListState dead;
  for (const QString& path : planted)
    for (const LeftoverKind kind : {LeftoverKind::WorkFolder, LeftoverKind::PartialFolder, LeftoverKind::PartialFile})
      dead.leftovers << Leftover{kind, path};
  kxt::writeFile(dir.path() + QStringLiteral("/copy-3/") + StateSlot::fileName(), encodeListState(dead));

  ListStateStore store(dir.path());
  const StateOpening opened = store.open(true, {work});
  ASSERT_TRUE(opened.ok);
  EXPECT_TRUE(opened.removed.isEmpty()) << opened.removed.join(QLatin1Char(' ')).toStdString();
  for (const QString& path : planted) {
    EXPECT_TRUE(QFileInfo::exists(path)) << path.toStdString();
    // Each path gets one log line per record, hence three matches of " was left as it is".
    EXPECT_EQ(opened.logLines.filter(path + QStringLiteral(" was left as it is")).size(), 3) << path.toStdString();
  }
  EXPECT_EQ(kxt::readAll(h + QStringLiteral("victim-dir/thesis.odt")), QByteArray("years of work"));
  EXPECT_TRUE(QFileInfo::exists(work + QStringLiteral("/PDFToImageTmp.pdf")));
  EXPECT_TRUE(QFileInfo::exists(h + QStringLiteral("empty.korvex-part/PDF1/001.png")));
  // The records are dropped, and with them the dead copy's slot: no start weighs them again.
  EXPECT_FALSE(QFileInfo::exists(dir.path() + QStringLiteral("/copy-3")));
}

// Lists left in a state folder that can no longer be written are offered once: after Restore or
// Dismiss they are known as taken, and the next start offers nothing from there.
TEST(ListStateFile, ListsOfAFolderThatCannotBeWrittenAreOfferedOnce) {
  QTemporaryDir former;
  QTemporaryDir dir;
  kxt::writeFile(former.path() + QStringLiteral("/copy-2/") + StateSlot::fileName(),
                 encodeListState(windowLists(QStringLiteral("/in/a.wav"), RowState::Waiting)));
  for (const bool restore : {true, false}) {
    QTemporaryDir now;
    {
      ListStateStore store(now.path());
      // The former folder is set before open, which takes its lists over: movedFrom names it, and
      // one log line reports the move.
      store.setFormerFolder(former.path());
      const StateOpening o = store.open(true);
      ASSERT_TRUE(store.offering());
      EXPECT_EQ(store.offeredCount(), 1);
      EXPECT_EQ(o.movedFrom, former.path());
      EXPECT_EQ(o.logLines.size(), 1);
      // After either choice and close, a new store on the same folder and former folder offers
      // nothing and reports no move.
      restore ? store.restore() : store.dismiss();
      store.close();
    }
    ListStateStore again(now.path());
    again.setFormerFolder(former.path());
    const StateOpening o = again.open(true);
    EXPECT_FALSE(again.offering()) << restore;
    EXPECT_TRUE(o.movedFrom.isEmpty()) << restore;
  }
  // The former file is never written: it keeps its bytes across both rounds, so the second round,
  // on a fresh folder, is offered the same lists again.
  EXPECT_EQ(kxt::readAll(former.path() + QStringLiteral("/copy-2/") + StateSlot::fileName()),
            encodeListState(windowLists(QStringLiteral("/in/a.wav"), RowState::Waiting)));
}
