#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

namespace kx {

// Which running file a tab's status labels belong to when files run side by side: the newest
// one, until it ends; then the newest of those still running. Each file's latest texts are kept,
// so the labels switch to a file with its own texts, never a mix of two files.
class FollowedFile {
 public:
  // The file began; it is followed from now on.
  void started(quint64 id);
  // The file ended or was stopped; true when the followed file changed (the labels show texts()).
  // The last file's texts stay followed, so the labels keep them until the next file.
  bool ended(quint64 id);
  // The file's label `which` reads `text` now; true when it is the followed file's.
  bool set(quint64 id, int which, const QString& text);
  quint64 followed() const { return followed_; }
  // The followed file's texts, by label; empty where it has none yet.
  QString text(int which) const;
  void clear();

 private:
  QList<quint64> running_;  // in the order they began
  quint64 followed_ = 0;
  QHash<quint64, QStringList> texts_;
};

}  // namespace kx
