#pragma once

#include <QObject>
#include <QTimer>

#include <chrono>
#include <functional>

#include "config/StateSlot.h"

namespace kx {

// The window's side of the state file: the lists kept as the user changes them and as rows
// change state, the offer of last time's lists, and the record of what running files write.
// A change of the lists is saved after a short pause, so the rows of a run that change state
// one after the other (and anything else in that pause) go into one save; progress is never
// a change. What a running file writes is saved at once, before its tool starts; that it has
// ended goes with the next save.
class ListStateStore : public QObject {
  Q_OBJECT
 public:
  explicit ListStateStore(const QString& stateFolder, std::chrono::milliseconds delay = std::chrono::milliseconds(500),
                          QObject* parent = nullptr);
  ~ListStateStore() override;

  // At start: takes this copy's slot, removes what dead copies left, and reads last time's
  // lists. They are offered when `offer` is true and they hold files not converted; otherwise
  // they are forgotten at once. `workFolders`: where this copy's PDF runs make their working
  // folder (see StateSlot::open).
  StateOpening open(bool offer, const QStringList& workFolders = {});
  // A state folder that can no longer be written (see unwritableStateFolder): when this copy's
  // own slot has nothing to offer, its lists are offered once, and kept here from then on.
  void setFormerFolder(const QString& folder) { former_ = folder; }
  bool ready() const { return slot_.held(); }
  QString filePath() const { return slot_.filePath(); }

  // Last time's lists while they are offered (the user has not chosen yet), and how many of
  // their files were not converted; until the choice they stay in the file as they were.
  bool offering() const { return offering_; }
  const ListState& offered() const { return offered_; }
  int offeredCount() const { return offering_ ? unconvertedCount(offered_) : 0; }
  // The user restored them: the window now holds the rows (see restoredRows) and its lists are
  // saved from now on.
  void restore();
  // The user dismissed them: they are forgotten and the window's lists are saved.
  void dismiss();

  // Where a save takes the window's lists from (the leftovers of the result are ignored).
  void setListSource(std::function<ListState()> source) { source_ = std::move(source); }
  // The lists changed: saved after the pause.
  void listsChanged();
  // Saves what is due now (the window closes); ok when there was nothing to save.
  WriteResult flush();

  // What a running file writes, recorded and saved before its tool starts; false with the
  // reason when it could not be saved (then a kill would leave it behind).
  WriteResult recordLeftover(LeftoverKind kind, const QString& path);
  // The file's work ended and its partial names are gone or renamed: the record goes with the
  // next save (after the pause, or when the window closes).
  WriteResult forgetLeftover(const QString& path);
  const QList<Leftover>& leftovers() const { return leftovers_; }

  // The window ends normally: the lists are saved and the slot is let go.
  void close();

 Q_SIGNALS:
  // A save failed; the previous state stays whole and the next change tries again.
  void saveFailed(const QString& message);

 private:
  WriteResult saveNow();
  void offerFormerLists(bool offer, StateOpening* opening);
  // The former lists have had their offer: never offered again.
  void formerListsTaken();

  StateSlot slot_;
  QTimer timer_;
  std::function<ListState()> source_;
  ListState offered_;
  bool offering_ = false;
  QList<Leftover> leftovers_;
  QString folder_;
  QString former_;
  QByteArray formerTaken_;  // the fingerprint of the former lists while they are offered
};

}  // namespace kx
