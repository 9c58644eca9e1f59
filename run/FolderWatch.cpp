#include "run/FolderWatch.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QSet>

namespace kx {

namespace {

// Deeper than any folder tree a user drops files into; a loop of bind mounts ends here.
constexpr int kDeepest = 32;

QString clean(const QString& path) { return QDir::cleanPath(path); }

FileStamp stampOfInfo(const QFileInfo& info) { return {info.size(), info.lastModified().toMSecsSinceEpoch()}; }

// The nearest folder above `path` that exists, to hear of the folder coming back.
QString nearestExistingAbove(const QString& path) {
  QString up = QFileInfo(path).absolutePath();
  while (!QFileInfo(up).isDir() && up != QLatin1String("/")) up = QFileInfo(up).absolutePath();
  return up;
}

}  // namespace

FolderWatch::FolderWatch(Options options, QObject* parent) : QObject(parent), o_(std::move(options)) {
  qRegisterMetaType<kx::FileStamp>();
  o_.folder = clean(o_.folder);
  for (QString& s : o_.skipFolders) s = clean(s);
  slow_.setInterval(o_.slowLook);
  connect(&slow_, &QTimer::timeout, this, &FolderWatch::look);
  // Half the settle time: a complete file is offered between one and one and a half settle times
  // after its last change.
  settleTimer_.setInterval(qMax<qint64>(100, o_.settle.count() / 2));
  connect(&settleTimer_, &QTimer::timeout, this, &FolderWatch::look);
  connect(&notices_, &QFileSystemWatcher::directoryChanged, this, &FolderWatch::lookSoon);
}

bool FolderWatch::ownOrHiddenName(const QString& fileName) {
  return fileName.startsWith(QLatin1Char('.')) || fileName.contains(QLatin1String(".korvex-part"));
}

FileStamp FolderWatch::stampOf(const QString& path) {
  const QFileInfo info(path);
  if (!info.isFile()) return {};
  return stampOfInfo(info);
}

int FolderWatch::start() {
  started_ = true;
  present_ = QFileInfo(o_.folder).isDir();
  int found = 0;
  if (present_) {
    QStringList folders;
    const QHash<QString, FileStamp> files = listFiles(&folders);
    watchFolders(folders);
    found = int(files.size());
    for (auto it = files.begin(); it != files.end(); ++it) {
      if (o_.offerExisting) {
        candidates_[it.key()].stamp = it.value();
        candidates_[it.key()].sameSince.start();
      } else {
        passed_.insert(it.key(), it.value());
      }
    }
  } else {
    watchFolders({});
  }
  slow_.start();
  if (!candidates_.isEmpty()) settleTimer_.start();
  return found;
}

void FolderWatch::reconsider(const QString& path) {
  passed_.remove(path);
  if (started_) lookSoon();
}

void FolderWatch::lookSoon() {
  if (lookQueued_) return;
  lookQueued_ = true;
  // A copy sends a burst of notices: one look for them all.
  QTimer::singleShot(100, this, [this] {
    if (lookQueued_) look();
  });
}

void FolderWatch::look() {
  lookQueued_ = false;
  if (!started_) return;
  if (!QFileInfo(o_.folder).isDir()) {
    // What was passed over stays passed over: a mount that comes back brings the same files.
    candidates_.clear();
    settleTimer_.stop();
    if (present_) {
      present_ = false;
      watchFolders({});
      Q_EMIT folderGone(o_.folder);
    }
    return;
  }
  QStringList folders;
  const QHash<QString, FileStamp> files = listFiles(&folders);
  watchFolders(folders);
  if (!present_) {
    present_ = true;
    Q_EMIT folderBack(o_.folder);
  }
  for (auto it = candidates_.begin(); it != candidates_.end();)
    it = files.contains(it.key()) ? std::next(it) : candidates_.erase(it);
  for (auto it = passed_.begin(); it != passed_.end();)
    it = files.contains(it.key()) ? std::next(it) : passed_.erase(it);

  QList<QPair<QString, FileStamp>> ready;
  for (auto it = files.begin(); it != files.end(); ++it) {
    const auto passed = passed_.constFind(it.key());
    if (passed != passed_.constEnd() && passed.value() == it.value()) continue;
    auto c = candidates_.find(it.key());
    if (c == candidates_.end() || c->stamp != it.value()) {
      Candidate& fresh = candidates_[it.key()];
      fresh.stamp = it.value();
      fresh.sameSince.start();
      continue;
    }
    if (c->sameSince.elapsed() < o_.settle.count()) continue;
    // Costly (every process's open files), so asked only now, and again a settle time later.
    if (o_.heldOpen && o_.heldOpen(it.key())) {
      c->sameSince.start();
      continue;
    }
    ready.append({it.key(), it.value()});
  }
  for (const auto& [path, stamp] : ready) {
    candidates_.remove(path);
    passed_.insert(path, stamp);
  }
  if (candidates_.isEmpty())
    settleTimer_.stop();
  else if (!settleTimer_.isActive())
    settleTimer_.start();
  for (const auto& [path, stamp] : ready) Q_EMIT fileReady(path, stamp);
}

QHash<QString, FileStamp> FolderWatch::listFiles(QStringList* folders) const {
  QHash<QString, FileStamp> files;
  listInto(o_.folder, 0, &files, folders);
  return files;
}

void FolderWatch::listInto(const QString& folder, int depth, QHash<QString, FileStamp>* files,
                           QStringList* folders) const {
  folders->append(folder);
  const QFileInfoList entries = QDir(folder).entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
  for (const QFileInfo& e : entries) {
    if (ownOrHiddenName(e.fileName())) continue;
    const QString path = folder + QLatin1Char('/') + e.fileName();
    if (e.isDir()) {
      // A link to a folder may lead back up the tree.
      if (o_.subfolders && !e.isSymLink() && depth < kDeepest && !skipped(path))
        listInto(path, depth + 1, files, folders);
      continue;
    }
    if (o_.accepts && !o_.accepts(path)) continue;
    files->insert(path, stampOfInfo(e));
  }
}

bool FolderWatch::skipped(const QString& folder) const {
  for (const QString& s : o_.skipFolders)
    if (folder == s || folder.startsWith(s + QLatin1Char('/'))) return true;
  return false;
}

void FolderWatch::watchFolders(const QStringList& folders) {
  QSet<QString> wanted(folders.begin(), folders.end());
  // While the folder is away, the folder above it tells of its return.
  if (folders.isEmpty()) wanted.insert(nearestExistingAbove(o_.folder));
  const QStringList now = notices_.directories();
  QStringList gone;
  for (const QString& d : now)
    if (!wanted.contains(d)) gone << d;
  if (!gone.isEmpty()) notices_.removePaths(gone);
  for (const QString& d : now) wanted.remove(d);
  if (!wanted.isEmpty()) notices_.addPaths(QStringList(wanted.begin(), wanted.end()));
}

}  // namespace kx
