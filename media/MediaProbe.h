#pragma once

#include <QObject>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTimer>

#include "media/MediaDetails.h"

namespace kx {

// ffprobe of the FFmpeg folder, found as the FFmpeg executable is (findConversionTool), else
// on the PATH. Empty when there is none.
QString findProbeTool(const QString& ffmpegDir);

// ffprobe's arguments for one file: its details as JSON, errors only on the error output.
QStringList probeArguments(const QString& absolutePath);

// One file read by ffprobe without a shell and without waiting: standard input from the null
// device, the environment a started tool gets, its own process group, tied to Korvex's life,
// on the processor only when nothing else wants it.
// finished() follows exactly once per start, from the event loop, unless the reading is ended.
class MediaProbe : public QObject {
  Q_OBJECT
 public:
  explicit MediaProbe(QObject* parent = nullptr);
  // A reading still going on is ended.
  ~MediaProbe() override;

  // An ffprobe that has waited this long for its file (a named pipe or a stalled network share
  // would hold a reading slot for ever), or used this much processor time, is ended and the
  // file counts as unreadable. Time it waits for a processor does not count.
  static constexpr int kTimeLimitMs = 60000;

  void start(const QString& probeTool, const QString& path);
  // Ends ffprobe now and waits until it is gone; finished is not reported afterwards.
  void end();
  // Ends ffprobe without waiting for it: the object goes once the system has taken the ended
  // process back (at once when none runs). finished is not reported afterwards.
  void endAndDelete();
  // The running ffprobe's process id; 0 when none runs.
  qint64 processId() const { return process_.processId(); }

 Q_SIGNALS:
  void finished(const kx::MediaDetails& details);

 private:
  void report(const MediaDetails& details);
  QProcess process_;
  QTimer limit_;
  double cpuAtLimit_ = 0;  // ffprobe's processor time when the limit last came
  QString path_;
  QByteArray json_;
  QByteArray errors_;
  bool reported_ = false;
};

}  // namespace kx
