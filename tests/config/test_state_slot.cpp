/*
 * Drives ListStateStore against real processes. RecordingCopy starts the state_slot_child helper,
 * which records three leftovers in a shared state folder, creates them and prints a line starting
 * with "recorded"; a SIGKILL then leaves them behind. A store opened later on the same folder
 * removes what dead copies recorded, leaves what a live copy holds, and offers a dead copy's lists
 * back. The last test fills a small tmpfs to show that a failed save keeps the previous state file
 * and leaves no temporaries.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include "config/ListStateStore.h"
#include "support/SafetySupport.h"
#include "support/TestSupport.h"

using namespace kx;

namespace {

// A copy of Korvex (state_slot_child) that recorded and made its three leftovers under `out`.
struct RecordingCopy {
  // The three leftover names sit under out and are passed to the helper after the state folder.
  RecordingCopy(const QString& stateFolder, const QString& out)
      : partialFile(out + QStringLiteral("/clip.korvex-part.mp3")),
        partialFolder(out + QStringLiteral("/pages.korvex-part")),
        workFolder(out + QStringLiteral("/ConvertPDFToImageTmpFolder132")) {
    process.start(QStringLiteral(KORVEX_STATE_SLOT_CHILD), {stateFolder, partialFile, partialFolder, workFolder});
    // recorded is true only if the process starts and a line or an exit arrives within 30 seconds.
    // That line must also begin with "recorded". An early exit ends the wait, and the readLine
    // check then fails.
    recorded = process.waitForStarted() &&
               kxt::waitUntil([&] { return process.canReadLine() || process.state() != QProcess::Running; }, 30000) &&
               process.readLine().startsWith("recorded");
  }
  ~RecordingCopy() { killNow(); }
  // Returning early on a stopped process lets the destructor follow an explicit killNow.
  void killNow() {
    if (process.state() == QProcess::NotRunning) return;
    process.kill();  // SIGKILL: nothing of the copy runs any more
    process.waitForFinished(30000);
  }
  // Only leftovers that still exist on disk are listed, so an empty list means all three are gone.
  QStringList leftovers() const {
    QStringList out;
    for (const QString& p : {partialFile, partialFolder, workFolder})
      if (QFileInfo::exists(p)) out << p;
    return out;
  }

  QString partialFile, partialFolder, workFolder;
  QProcess process;
  bool recorded = false;
};

}  // namespace

// The killed copy's three leftovers go. clip.mp3, written under the final name after the kill,
// must remain the only entry. The new store takes slot copy-1. The restored media list has the
// finished row, then row 2, which was running, back as Waiting.
TEST(StateKills, WhatAKilledCopyRecordedGoesAtTheNextStartAndItsListIsOffered) {
  QTemporaryDir state;
  QTemporaryDir out;
  RecordingCopy killed(state.path(), out.path());
  ASSERT_TRUE(killed.recorded) << killed.process.readAllStandardError().constData();
  ASSERT_EQ(killed.leftovers().size(), 3);
  killed.killNow();
  kxt::writeFile(out.path() + QStringLiteral("/clip.mp3"), "an earlier output under the final name");

  ListStateStore next(state.path());
  const StateOpening o = next.open(true, {killed.workFolder});
  ASSERT_TRUE(o.ok) << o.error.toStdString();
  EXPECT_EQ(next.filePath(), state.path() + QStringLiteral("/copy-1/") + StateSlot::fileName());
  EXPECT_EQ(o.removed.size(), 3);
  EXPECT_TRUE(killed.leftovers().isEmpty()) << killed.leftovers().join(QLatin1Char(' ')).toStdString();
  EXPECT_EQ(QDir(out.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
            QStringList({QStringLiteral("clip.mp3")}));
  EXPECT_TRUE(next.leftovers().isEmpty());

  // The list is offered with the row that was running waiting again.
  ASSERT_TRUE(next.offering());
  EXPECT_EQ(next.offeredCount(), 2);
  const QList<SavedRow> rows = restoredRows(next.offered().media.rows, [](const QString&) { return true; }, {});
  ASSERT_EQ(rows.size(), 3);
  EXPECT_EQ(rows[0].state, RowState::Finished);
  EXPECT_EQ(rows[1].state, RowState::Waiting);
  EXPECT_EQ(rows[1].number, 2);
  EXPECT_EQ(rows[2].state, RowState::Waiting);
  EXPECT_EQ(next.offered().media.typeId, QStringLiteral("3"));
}

// Two copies share one state folder. When the dead one is killed, the next start removes its three
// leftovers and keeps the live copy's three. close() is called before each later open.
TEST(StateKills, ALiveCopysLeftoversAreNeverTouched) {
  QTemporaryDir state;
  QTemporaryDir liveOut;
  QTemporaryDir deadOut;
  RecordingCopy dead(state.path(), deadOut.path());
  ASSERT_TRUE(dead.recorded);
  RecordingCopy live(state.path(), liveOut.path());
  ASSERT_TRUE(live.recorded) << live.process.readAllStandardError().constData();
  dead.killNow();

  // Another start while the live copy works: the dead one's go, the live one's stay.
  {
    ListStateStore next(state.path());
    const StateOpening o = next.open(true, {dead.workFolder, live.workFolder});
    ASSERT_TRUE(o.ok);
    EXPECT_EQ(o.removed.size(), 3);
    EXPECT_TRUE(dead.leftovers().isEmpty());
    EXPECT_EQ(live.leftovers().size(), 3);
    next.close();
  }

  // A dead copy that recorded the working folder another copy holds now: the folder stays.
  ListState record;
  record.leftovers = {{LeftoverKind::WorkFolder, live.workFolder}, {LeftoverKind::PartialFile, live.partialFile}};
  kxt::writeFile(state.path() + QStringLiteral("/copy-9/") + StateSlot::fileName(), encodeListState(record));
  {
    ListStateStore next(state.path());
    ASSERT_TRUE(next.open(true, {live.workFolder}).ok);
    EXPECT_EQ(live.leftovers().size(), 3);
    next.close();
  }

  // Once the live copy is killed, its leftovers go and the copy-9 slot folder is removed too.
  live.killNow();
  ListStateStore after(state.path());
  const StateOpening o = after.open(true, {live.workFolder});
  ASSERT_TRUE(o.ok);
  EXPECT_TRUE(live.leftovers().isEmpty());
  EXPECT_FALSE(QFileInfo::exists(state.path() + QStringLiteral("/copy-9")));
}

// The test skips when the mount cannot be made. The first flush writes one row; then the disk is
// filled up.
TEST(StateKills, AFullDiskDuringASaveKeepsThePreviousState) {
  QTemporaryDir dir;
  const QString disk = dir.path() + QStringLiteral("/disk");
  kxt::TmpfsMount mount(disk, 64);
  if (!mount.ok()) GTEST_SKIP() << "cannot mount a small tmpfs to fill up (needs root): " << qPrintable(mount.reason());
  ListStateStore store(disk + QStringLiteral("/KorvexState"));
  ASSERT_TRUE(store.open(true).ok);
  ListState lists;
  lists.media.rows = {{1, QStringLiteral("/in/a.wav"), RowState::Waiting, {}}};
  store.setListSource([&] { return lists; });
  store.listsChanged();
  ASSERT_TRUE(store.flush().ok);
  const QByteArray before = kxt::readAll(store.filePath());
  ASSERT_TRUE(kxt::fillUp(disk));

  QStringList failures;
  QObject::connect(&store, &ListStateStore::saveFailed, [&](const QString& m) { failures << m; });
  // 398 more rows make the next save larger than the room left on the full disk.
  for (int i = 2; i < 400; ++i) lists.media.rows << SavedRow{i, QStringLiteral("/in/many.wav"), RowState::Waiting, {}};
  store.listsChanged();
  const WriteResult w = store.flush();
  EXPECT_FALSE(w.ok);
  // The reason is the system's text for a full device. saveFailed is emitted exactly once, with
  // the same message the flush returned.
  EXPECT_EQ(w.reason, QStringLiteral("No space left on device"));
  EXPECT_EQ(failures, QStringList({w.message()}));
  // Recording a leftover fails too, since it also needs a save.
  EXPECT_FALSE(store.recordLeftover(LeftoverKind::PartialFile, QStringLiteral("/out/x.korvex-part.mp3")).ok);
  EXPECT_EQ(kxt::readAll(store.filePath()), before);
  // The failed save leaves the earlier bytes and no temporary files next to the state file.
  EXPECT_TRUE(kxt::safeWriteTemps(QFileInfo(store.filePath()).absolutePath(), StateSlot::fileName()).isEmpty());

  // With room again the same save goes through.
  QFile::remove(disk + QStringLiteral("/filler"));
  // After the filler is removed, the same lists save: 399 rows, and the one leftover whose
  // recording failed is in the saved state.
  store.listsChanged();
  ASSERT_TRUE(store.flush().ok);
  ListState back;
  ASSERT_TRUE(decodeListState(kxt::readAll(store.filePath()), &back, nullptr));
  EXPECT_EQ(back.media.rows.size(), 399);
  EXPECT_EQ(back.leftovers.size(), 1);
}
