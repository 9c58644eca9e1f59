#include "config/StateSlot.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <memory>
#include <vector>

namespace kx {

namespace {

QString slotName(int n) { return QStringLiteral("copy-") + QString::number(n); }

QString withSlash(const QString& folder) {
  return folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
}

// Reads a slot's file: missing is an empty state; false when the file cannot be taken.
bool readState(const QString& path, ListState* state, QString* reason) {
  QFile f(path);
  if (!f.exists()) {
    *state = {};
    return true;
  }
  if (!f.open(QIODevice::ReadOnly)) {
    *reason = f.errorString();
    return false;
  }
  return decodeListState(f.readAll(), state, reason);
}

bool removable(const Leftover& l, const QFileInfo& info) {
  if (l.kind == LeftoverKind::WorkFolder) return info.isDir() && !info.isSymLink();
  if (!info.fileName().contains(QLatin1String(".korvex-part"))) return false;
  if (info.isSymLink()) return true;  // the link goes, never what it points to
  return l.kind == LeftoverKind::PartialFile ? info.isFile() : info.isDir();
}

}  // namespace

QList<Leftover> removeLeftovers(const QList<Leftover>& leftovers, const QSet<QString>& live, QStringList* removed) {
  QList<Leftover> kept;
  for (const Leftover& l : leftovers) {
    const QFileInfo info(l.path);
    if (!info.exists() && !info.isSymLink()) continue;
    if (live.contains(l.path) || !removable(l, info)) {
      // Another copy writes there now, or it is no longer what was recorded: not ours to take.
      if (live.contains(l.path)) kept << l;
      continue;
    }
    bool gone = false;
    if (l.kind == LeftoverKind::WorkFolder) {
      // A copy in the middle of a PDF run holds its working folder locked.
      FolderLock lock;
      if (lock.lock(l.path, nullptr) == FolderLock::Result::Locked) gone = QDir(l.path).removeRecursively();
    } else if (info.isSymLink() || info.isFile()) {
      gone = QFile::remove(l.path);
    } else {
      gone = QDir(l.path).removeRecursively();
    }
    if (gone) {
      if (removed) *removed << l.path;
    } else {
      kept << l;
    }
  }
  return kept;
}

QString setStateFileAside(const QString& path) {
  for (int n = 1; n < 100; ++n) {
    const QString aside =
        path + QStringLiteral(".unreadable") + (n > 1 ? QLatin1Char('-') + QString::number(n) : QString());
    if (QFileInfo::exists(aside) || QFileInfo(aside).isSymLink()) continue;
    if (QFile::rename(path, aside)) return aside;
    break;
  }
  QFile::remove(path);
  return {};
}

StateSlot::StateSlot(QString stateFolder) : folder_(withSlash(stateFolder)) {}

StateSlot::~StateSlot() = default;

void StateSlot::release() {
  lock_.unlock();
  slotFolder_.clear();
}

StateOpening StateSlot::open() {
  StateOpening out;
  release();
  if (!QDir().mkpath(folder_)) {
    out.error = folder_ + QStringLiteral("\nThe folder cannot be made");
    return out;
  }
  // The own slot: the first one no running copy holds.
  for (int n = 1; n <= kSlots && !lock_.locked(); ++n) {
    QString error;
    if (lock_.lock(folder_ + slotName(n), &error) == FolderLock::Result::Locked)
      slotFolder_ = folder_ + slotName(n) + QLatin1Char('/');
    else if (!error.isEmpty())
      out.error = error;
  }
  if (!lock_.locked()) {
    if (out.error.isEmpty()) out.error = folder_ + QStringLiteral("\nEvery slot is held by a running copy");
    return out;
  }
  out.error.clear();

  // The other slots: those held belong to running copies, whose records are never touched;
  // the others are of copies that ended, and are cleared while we hold them.
  struct Dead {
    std::unique_ptr<FolderLock> lock;
    QString file;
    ListState state;
  };
  std::vector<Dead> dead;
  QSet<QString> live;
  const QStringList names = QDir(folder_).entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::NoSymLinks);
  for (const QString& name : names) {
    if (!name.startsWith(QLatin1String("copy-")) || folder_ + name + QLatin1Char('/') == slotFolder_) continue;
    const QString file = folder_ + name + QLatin1Char('/') + fileName();
    auto lock = std::make_unique<FolderLock>();
    ListState state;
    QString reason;
    const FolderLock::Result r = lock->lock(folder_ + name, nullptr);
    if (!readState(file, &state, &reason)) continue;  // left for the copy that takes that slot
    if (r == FolderLock::Result::HeldByOther) {
      for (const Leftover& l : std::as_const(state.leftovers)) live.insert(l.path);
    } else if (r == FolderLock::Result::Locked) {
      dead.push_back({std::move(lock), file, state});
    }
  }

  QString reason;
  if (!readState(filePath(), &out.state, &reason)) {
    out.unreadableReason = reason;
    out.setAsidePath = setStateFileAside(filePath());
    out.logLines << QStringLiteral("The list state %1 could not be read (%2); it was set aside as %3.")
                        .arg(filePath(), reason,
                             out.setAsidePath.isEmpty() ? QStringLiteral("(removed)") : out.setAsidePath);
    out.state = {};
  }

  const QList<Leftover> ownKept = removeLeftovers(out.state.leftovers, live, &out.removed);
  if (ownKept != out.state.leftovers) {
    out.state.leftovers = ownKept;
    const WriteResult w = save(out.state);
    if (!w.ok) out.logLines << QStringLiteral("The list state could not be saved: ") + w.message();
  }
  for (Dead& d : dead) {
    const QList<Leftover> kept = removeLeftovers(d.state.leftovers, live, &out.removed);
    if (kept == d.state.leftovers) continue;
    d.state.leftovers = kept;
    if (d.state.listsEmpty() && kept.isEmpty()) {
      // Nothing left to offer: the slot goes.
      // (Held by us, so no copy starts in it meanwhile; a lock file of ours inside goes too.)
      QDir(QFileInfo(d.file).absolutePath()).removeRecursively();
    } else {
      writeFileSafely(d.file, encodeListState(d.state));
    }
  }
  out.ok = true;
  return out;
}

WriteResult StateSlot::save(const ListState& state) {
  if (!lock_.locked()) {
    WriteResult r;
    r.path = folder_;
    r.reason = QStringLiteral("no slot held");
    return r;
  }
  return writeFileSafely(filePath(), encodeListState(state));
}

}  // namespace kx
