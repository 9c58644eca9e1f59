#include "media/ProbeQueue.h"

#include <QThread>
#include <QTimer>

#include <algorithm>

#include "media/MediaProbe.h"

namespace kx {

ProbeQueue::ProbeQueue(int atOnce, QObject* parent)
    : QObject(parent), atOnce_(atOnce > 0 ? atOnce : std::max(1, QThread::idealThreadCount())) {}

ProbeQueue::~ProbeQueue() {
  // The session goes (the program ends): every ffprobe still running, also one ended without
  // waiting, is ended and taken back now, as nothing will wait for it later.
  waiting_.clear();
  reading_.clear();
  for (MediaProbe* probe : findChildren<MediaProbe*>(Qt::FindDirectChildrenOnly)) probe->end();
}

void ProbeQueue::hold(bool held) {
  held_ = held;
  if (!held_) startSoon();
}

void ProbeQueue::add(quint64 id, const QString& path) {
  waiting_.push_back({id, path});
  startSoon();
}

void ProbeQueue::remove(quint64 id) {
  const int before = pending();
  waiting_.erase(std::remove_if(waiting_.begin(), waiting_.end(), [id](const Waiting& w) { return w.id == id; }),
                 waiting_.end());
  // The window never waits for an ended reading: it goes once the system has taken it back.
  if (MediaProbe* probe = reading_.take(id)) {
    probe->endAndDelete();
    startSoon();
  }
  if (before > 0 && pending() == 0) Q_EMIT allRead();
}

void ProbeQueue::clear() {
  waiting_.clear();
  const QList<MediaProbe*> probes = reading_.values();
  reading_.clear();
  for (MediaProbe* probe : probes) probe->endAndDelete();
}

void ProbeQueue::startSoon() {
  if (startQueued_) return;
  startQueued_ = true;
  QTimer::singleShot(0, this, [this] {
    startQueued_ = false;
    startReadings();
  });
}

void ProbeQueue::startReadings() {
  while (!held_ && reading_.size() < atOnce_ && !waiting_.empty()) {
    const Waiting next = waiting_.front();
    waiting_.pop_front();
    // A file queued twice under one id is read once.
    if (reading_.contains(next.id)) continue;
    auto* probe = new MediaProbe(this);
    reading_.insert(next.id, probe);
    const quint64 id = next.id;
    connect(probe, &MediaProbe::finished, this,
            [this, id, probe](const MediaDetails& details) { onRead(id, probe, details); });
    probe->start(tool_, next.path);
  }
}

void ProbeQueue::onRead(quint64 id, MediaProbe* probe, const MediaDetails& details) {
  if (reading_.value(id) != probe) return;
  reading_.remove(id);
  probe->deleteLater();
  startReadings();
  Q_EMIT read(id, details);
  if (pending() == 0) Q_EMIT allRead();
}

}  // namespace kx
