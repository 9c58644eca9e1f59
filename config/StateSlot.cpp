#include "config/StateSlot.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>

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
  if (!QFileInfo::exists(path)) {
    *state = {};
    return true;
  }
  QByteArray bytes;
  return readRegularFile(path, &bytes, reason) && decodeListState(bytes, state, reason);
}

bool isPageImage(const QFileInfo& f) {
  const QString suffix = f.suffix().toLower();
  return f.isFile() && !f.isSymLink() &&
         (suffix == QLatin1String("png") || suffix == QLatin1String("jpg") || suffix == QLatin1String("jpeg"));
}

QFileInfoList entriesOf(const QString& folder) {
  return QDir(folder).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}

// A PDF's page folder while its pages move in holds page images only.
bool holdsOnlyPages(const QString& folder) {
  const QFileInfoList entries = entriesOf(folder);
  return std::all_of(entries.begin(), entries.end(), isPageImage);
}

// The working folder of a PDF run holds the PDF's copy and its page folder, and for PDFs side
// by side a folder "PDFn" of each holding the same.
bool holdsOnlyRunFiles(const QString& folder, bool top) {
  static const QRegularExpression sideBySide(QStringLiteral("^PDF[0-9]+$"));
  for (const QFileInfo& e : entriesOf(folder)) {
    if (e.isSymLink()) return false;
    const QString name = e.fileName();
    if (e.isDir()) {
      if (name == QLatin1String("PDFToImageTmp")
              ? !holdsOnlyPages(e.absoluteFilePath())
              : !(top && sideBySide.match(name).hasMatch() && holdsOnlyRunFiles(e.absoluteFilePath(), false)))
        return false;
    } else if (!(e.isFile() && (name == QLatin1String("PDFToImageTmp.pdf") ||
                                (top && !FolderLock::fileInside().isEmpty() && name == FolderLock::fileInside())))) {
      return false;
    }
  }
  return true;
}

// Only what Korvex itself could have made goes: a partial output by its mark, a page folder
// by its mark holding page images only, a working folder at one of the paths where runs make
// them holding only what a run leaves. The empty reason means it may go.
QString whyNotRemovable(const Leftover& l, const QFileInfo& info, const QStringList& workFolders) {
  if (l.kind == LeftoverKind::WorkFolder) {
    if (!workFolders.contains(QDir::cleanPath(info.absoluteFilePath()))) return QStringLiteral("not a working folder");
    if (!info.isDir() || info.isSymLink()) return QStringLiteral("not a folder");
    return holdsOnlyRunFiles(info.absoluteFilePath(), true) ? QString() : QStringLiteral("it holds other files");
  }
  if (!info.fileName().contains(QLatin1String(".korvex-part"))) return QStringLiteral("not a partial name");
  if (info.isSymLink()) return {};  // the link goes, never what it points to
  if (l.kind == LeftoverKind::PartialFile) return info.isFile() ? QString() : QStringLiteral("not a file");
  if (!info.isDir()) return QStringLiteral("not a folder");
  return holdsOnlyPages(info.absoluteFilePath()) ? QString() : QStringLiteral("it holds other files");
}

}  // namespace

QList<Leftover> removeLeftovers(const QList<Leftover>& leftovers, const QSet<QString>& live,
                                const QStringList& workFolders, QStringList* removed, QStringList* logLines) {
  QList<Leftover> kept;
  for (const Leftover& l : leftovers) {
    const QFileInfo info(l.path);
    if (!info.exists() && !info.isSymLink()) continue;
    // Another copy writes there now: its record stays until that copy is gone.
    if (live.contains(l.path)) {
      kept << l;
      continue;
    }
    // No longer what was recorded, or never Korvex's: not ours to take.
    const QString why = whyNotRemovable(l, info, workFolders);
    if (!why.isEmpty()) {
      if (logLines) *logLines << QStringLiteral("%1 was left as it is (%2).").arg(l.path, why);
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

ListState listsLeftIn(const QString& stateFolder, QByteArray* fingerprint) {
  fingerprint->clear();
  for (int n = 1; n <= StateSlot::kSlots; ++n) {
    const QString file = withSlash(stateFolder) + slotName(n) + QLatin1Char('/') + StateSlot::fileName();
    QByteArray bytes;
    QString reason;
    ListState state;
    if (!QFileInfo::exists(file) || !readRegularFile(file, &bytes, &reason) ||
        !decodeListState(bytes, &state, &reason) || unconvertedCount(state) == 0)
      continue;
    *fingerprint =
        QCryptographicHash::hash(QByteArray(QFile::encodeName(file) + '\0' + bytes), QCryptographicHash::Sha256)
            .toHex();
    state.leftovers.clear();
    return state;
  }
  return {};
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

StateOpening StateSlot::open(const QStringList& workFolders) {
  QStringList works;
  for (const QString& w : workFolders) works << QDir::cleanPath(QFileInfo(w).absoluteFilePath());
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

  const QList<Leftover> ownKept = removeLeftovers(out.state.leftovers, live, works, &out.removed, &out.logLines);
  if (ownKept != out.state.leftovers) {
    out.state.leftovers = ownKept;
    const WriteResult w = save(out.state);
    if (!w.ok) out.logLines << QStringLiteral("The list state could not be saved: ") + w.message();
  }
  for (Dead& d : dead) {
    const QList<Leftover> kept = removeLeftovers(d.state.leftovers, live, works, &out.removed, &out.logLines);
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
