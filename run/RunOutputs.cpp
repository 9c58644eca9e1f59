/*
 * Keeps two lists for one run. The first holds the folders the run created, each with a count of
 * the files using it. The second holds the paths being written now and their writers. useFolder
 * adds missing folders and counts a user on each folder along the path, and leaveFolders undoes
 * that count and may remove empty folders, innermost first. startWriting and stopWriting bracket
 * one writer's file, and takingBack calls the other writers' hooks before one writer removes its
 * output.
 */
#include "run/RunOutputs.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

#include "run/FailureReason.h"
#include "util/FileUtils.h"

namespace kx {

namespace {
// True when `made` is `folder` itself or one of its ancestors. The added "/" keeps "/out/a" from
// matching "/out/ab".
bool onPath(const QString& folder, const QString& made) {
  return folder == made || folder.startsWith(made.endsWith(QLatin1Char('/')) ? made : made + QLatin1Char('/'));
}
}  // namespace

QStringList RunOutputs::useFolder(const QString& folder) {
  const QString wanted = QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
  // A missing folder not yet known is added with no users. The loop below then counts this file on
  // it, as on every known folder on the path.
  for (const QString& missing : missingFolders(wanted)) {
    const bool known = std::any_of(made_.cbegin(), made_.cend(), [&](const Made& m) { return m.path == missing; });
    if (!known) made_.append({missing, 0});
  }
  QStringList used;
  for (Made& m : made_) {
    if (!onPath(wanted, m.path)) continue;
    ++m.users;
    used << m.path;
  }
  // Outermost first: a path's folders sort by length.
  std::sort(used.begin(), used.end(), [](const QString& a, const QString& b) { return a.size() < b.size(); });
  return used;
}

void RunOutputs::leaveFolders(const QStringList& folders, bool removeEmpty) {
  for (Made& m : made_)
    if (folders.contains(m.path)) m.users = qMax(0, m.users - 1);
  if (!removeEmpty) return;
  // Walks from the end, which is innermost first in useFolder's order. It stops at the first
  // folder still in use, or one that rmdir cannot remove while it still exists, so the folders
  // around it stay too.
  for (qsizetype i = folders.size() - 1; i >= 0; --i) {
    const auto it = std::find_if(made_.begin(), made_.end(), [&](const Made& m) { return m.path == folders.at(i); });
    if (it != made_.end() && it->users > 0) break;
    // rmdir removes only an empty folder.
    if (!QDir().rmdir(folders.at(i)) && QFileInfo::exists(folders.at(i))) break;
    if (it != made_.end()) made_.erase(it);
  }
}

QString RunOutputs::folderBefore(const QString& folder, const QStringList& made) {
  if (made.isEmpty()) return folder;
  return QFileInfo(made.first()).path();
}

bool RunOutputs::startWriting(const QString& path, const void* writer, std::function<void()> beforeOthersTakeBack) {
  if (writtenByOther(path, writer)) return false;
  writing_.append({path, writer, std::move(beforeOthersTakeBack)});
  return true;
}

void RunOutputs::stopWriting(const void* writer) {
  writing_.erase(std::remove_if(writing_.begin(), writing_.end(), [&](const Writing& w) { return w.writer == writer; }),
                 writing_.end());
}

void RunOutputs::takingBack(const void* writer) const {
  // A copy: a writer that hears of it may stop writing meanwhile.
  const QList<Writing> others = writing_;
  for (const Writing& w : others)
    if (w.writer != writer && w.beforeOthersTakeBack) w.beforeOthersTakeBack();
}

bool RunOutputs::writtenByOther(const QString& path, const void* writer) const {
  return std::any_of(writing_.cbegin(), writing_.cend(),
                     [&](const Writing& w) { return w.writer != writer && samePlace(w.path, path); });
}

}  // namespace kx
