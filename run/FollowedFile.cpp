/*
 * Keeps each running file's label texts by id and tracks which file the labels follow; ended hands
 * over to the newest file still running.
 */
#include "run/FollowedFile.h"

namespace kx {

void FollowedFile::started(quint64 id) {
  running_.removeAll(id);
  running_ << id;
  // The old followed file's texts go only if it already ended; a running one keeps them for when
  // it is followed again.
  if (followed_ != 0 && !running_.contains(followed_)) texts_.remove(followed_);
  followed_ = id;
}

bool FollowedFile::ended(quint64 id) {
  running_.removeAll(id);
  if (id != followed_) {
    texts_.remove(id);
    return false;
  }
  // Ending the last running file keeps followed_ and its texts, so the labels hold them until the
  // next start.
  if (running_.isEmpty()) return false;
  texts_.remove(id);
  followed_ = running_.last();
  return true;
}

bool FollowedFile::set(quint64 id, int which, const QString& text) {
  if (which < 0) return false;
  QStringList& texts = texts_[id];
  while (texts.size() <= which) texts << QString();
  texts[which] = text;
  return id == followed_;
}

QString FollowedFile::text(int which) const {
  const QStringList texts = texts_.value(followed_);
  return which >= 0 && which < texts.size() ? texts.at(which) : QString();
}

void FollowedFile::clear() { *this = FollowedFile(); }

}  // namespace kx
