#pragma once

#include <QHash>
#include <QObject>
#include <QString>

#include <deque>

#include "media/MediaDetails.h"

namespace kx {

class MediaProbe;

// Reads the files of a waiting list with ffprobe in the background, in the order they were
// added, at most `atOnce` at the same time (none while held); each file's details come as a
// signal. Adding never waits for a reading, so any number of files join at once.
class ProbeQueue : public QObject {
  Q_OBJECT
 public:
  // atOnce 0: as many as the machine has usable cores.
  explicit ProbeQueue(int atOnce = 0, QObject* parent = nullptr);
  ~ProbeQueue() override;

  // The ffprobe to read with (findProbeTool); files added before it is set are read with it
  // once they come up. Without one, each file's details carry only its size.
  void setTool(const QString& probeTool) { tool_ = probeTool; }
  QString tool() const { return tool_; }
  int atOnce() const { return atOnce_; }
  // While held, no further reading starts; those under way finish.
  void hold(bool held);

  // The file of the row `id` joins the queue; read() follows for it from the event loop.
  void add(quint64 id, const QString& path);
  // The row left the list: its file is not read, or no longer (nothing is reported for it).
  void remove(quint64 id);
  // Every file still to be read, and those being read, are dropped.
  void clear();
  // Files waiting or being read.
  int pending() const { return int(waiting_.size()) + int(reading_.size()); }
  int readingNow() const { return int(reading_.size()); }

 Q_SIGNALS:
  void read(quint64 id, const kx::MediaDetails& details);
  // The last pending file was read.
  void allRead();

 private:
  struct Waiting {
    quint64 id;
    QString path;
  };
  // Starts readings up to the limit, from the event loop, so add() returns at once.
  void startSoon();
  void startReadings();
  void onRead(quint64 id, MediaProbe* probe, const MediaDetails& details);

  int atOnce_;
  QString tool_;
  std::deque<Waiting> waiting_;
  QHash<quint64, MediaProbe*> reading_;
  bool startQueued_ = false;
  bool held_ = false;
};

}  // namespace kx
