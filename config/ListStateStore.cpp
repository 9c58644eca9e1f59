#include "config/ListStateStore.h"

#include <QFileInfo>

#include <utility>

namespace kx {

ListStateStore::ListStateStore(const QString& stateFolder, std::chrono::milliseconds delay, QObject* parent)
    : QObject(parent), slot_(stateFolder), folder_(stateFolder) {
  timer_.setSingleShot(true);
  timer_.setInterval(delay);
  connect(&timer_, &QTimer::timeout, this, [this] { saveNow(); });
}

ListStateStore::~ListStateStore() = default;

StateOpening ListStateStore::open(bool offer, const QStringList& workFolders) {
  StateOpening opening = slot_.open(workFolders);
  leftovers_ = opening.state.leftovers;
  offered_ = opening.state;
  offered_.leftovers.clear();
  offering_ = offer && unconvertedCount(offered_) > 0;
  if (opening.ok && !former_.isEmpty() && offered_.listsEmpty()) offerFormerLists(offer, &opening);
  if (!offering_ && opening.ok && !opening.state.listsEmpty()) {
    // Nothing to offer: the old lists go now, not at the first change.
    offered_ = {};
    const WriteResult w = saveNow();
    if (!w.ok) opening.logLines << QStringLiteral("The list state could not be saved: ") + w.message();
  }
  if (!offering_) offered_ = {};
  return opening;
}

namespace {

QString takenFile(const QString& folder) {
  return folder + (folder.endsWith(QLatin1Char('/')) ? QString() : QStringLiteral("/")) +
         QStringLiteral("former-lists-taken");
}

// The fingerprints of the former lists that had their offer, a line each.
QByteArray takenFingerprints(const QString& folder) {
  QByteArray taken;
  QString reason;
  if (QFileInfo::exists(takenFile(folder))) readRegularFile(takenFile(folder), &taken, &reason);
  return taken;
}

}  // namespace

void ListStateStore::offerFormerLists(bool offer, StateOpening* opening) {
  QByteArray fingerprint;
  ListState former = listsLeftIn(former_, &fingerprint);
  if (fingerprint.isEmpty()) return;
  if (takenFingerprints(folder_).split('\n').contains(fingerprint)) return;
  opening->logLines << QStringLiteral(
                           "The lists kept in %1 cannot be kept there any more (the folder cannot be "
                           "written); from now on they are kept in %2.")
                           .arg(former_, folder_);
  opening->movedFrom = former_;
  formerTaken_ = fingerprint;
  if (!offer) return formerListsTaken();
  offered_ = former;
  offering_ = true;
}

void ListStateStore::formerListsTaken() {
  if (formerTaken_.isEmpty()) return;
  const QByteArray taken = takenFingerprints(folder_) + std::exchange(formerTaken_, {}) + '\n';
  const WriteResult w = writeFileSafely(takenFile(folder_), taken);
  if (!w.ok) Q_EMIT saveFailed(w.message());
}

void ListStateStore::restore() {
  formerListsTaken();
  offering_ = false;
  offered_ = {};
  timer_.stop();
  saveNow();
}

void ListStateStore::dismiss() { restore(); }

void ListStateStore::listsChanged() {
  // While last time's lists are offered they stay in the file as they were.
  if (!offering_ && slot_.held() && !timer_.isActive()) timer_.start();
}

WriteResult ListStateStore::flush() {
  if (!timer_.isActive()) {
    WriteResult nothing;
    nothing.ok = true;
    nothing.path = slot_.filePath();
    return nothing;
  }
  timer_.stop();
  return saveNow();
}

WriteResult ListStateStore::recordLeftover(LeftoverKind kind, const QString& path) {
  const Leftover l{kind, path};
  if (!leftovers_.contains(l)) leftovers_ << l;
  return saveNow();
}

WriteResult ListStateStore::forgetLeftover(const QString& path) {
  const qsizetype before = leftovers_.size();
  leftovers_.removeIf([&](const Leftover& l) { return l.path == path; });
  // The name is gone already (removed, or renamed to the output), so a record that outlives a
  // kill only points at nothing: it goes with the next save, not at once, and a file's end never
  // waits for a synced write.
  if (leftovers_.size() != before && slot_.held() && !timer_.isActive()) timer_.start();
  WriteResult done;
  done.ok = true;
  done.path = slot_.filePath();
  return done;
}

void ListStateStore::close() {
  flush();
  slot_.release();
}

WriteResult ListStateStore::saveNow() {
  // A save writes the whole state, so a pending change of the lists goes with it.
  timer_.stop();
  ListState s;
  if (offering_)
    s = offered_;
  else if (source_)
    s = source_();
  s.leftovers = leftovers_;
  const WriteResult w = slot_.save(s);
  if (!w.ok) Q_EMIT saveFailed(w.message());
  return w;
}

}  // namespace kx
