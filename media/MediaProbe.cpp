#include "media/MediaProbe.h"

#include <QFileInfo>

#include "media/ConversionCommand.h"
#include "platform/ChildProcess.h"
#include "platform/ProcessTable.h"
#include "platform/ToolEnvironment.h"

namespace kx {

QString findProbeTool(const QString& ffmpegDir) { return findConversionTool(ffmpegDir, QStringLiteral("ffprobe")); }

QStringList probeArguments(const QString& absolutePath) {
  return {QStringLiteral("-v"),
          QStringLiteral("error"),
          QStringLiteral("-print_format"),
          QStringLiteral("json"),
          QStringLiteral("-show_format"),
          QStringLiteral("-show_streams"),
          absolutePath};
}

MediaProbe::MediaProbe(QObject* parent) : QObject(parent) {
  limit_.setSingleShot(true);
  limit_.setInterval(kTimeLimitMs);
  connect(&limit_, &QTimer::timeout, this, [this] {
    // Readings get the processor only when nothing else wants it, so during a run one may
    // wait long for it: only one that neither used the processor in the last period nor waits
    // for it is stalled on its file. One that has used a whole period of processor time ends too.
    const ProcessActivity now = processActivity(process_.processId());
    if (now.known && now.cpuSeconds < kTimeLimitMs / 1000.0 && (now.runnable || now.cpuSeconds > cpuAtLimit_)) {
      cpuAtLimit_ = now.cpuSeconds;
      limit_.start();
      return;
    }
    end();
    MediaDetails d = parseProbeOutput({}, {}, -1, path_);
    d.failure = {
        FailureCause::DamagedInput, QStringLiteral("ffprobe gave no answer within %1 s").arg(kTimeLimitMs / 1000), {}};
    reported_ = false;
    report(d);
  });
  connect(&process_, &QProcess::readyReadStandardOutput, this, [this] { json_ += process_.readAllStandardOutput(); });
  connect(&process_, &QProcess::readyReadStandardError, this, [this] { errors_ += process_.readAllStandardError(); });
  connect(&process_, &QProcess::finished, this, [this](int code, QProcess::ExitStatus status) {
    json_ += process_.readAllStandardOutput();
    errors_ += process_.readAllStandardError();
    report(parseProbeOutput(json_, errors_, status == QProcess::NormalExit ? code : -1, path_));
  });
  connect(&process_, &QProcess::errorOccurred, this, [this](QProcess::ProcessError error) {
    // Not started: nothing is known of the file, which is not its fault.
    if (error != QProcess::FailedToStart) return;
    MediaDetails d;
    const QFileInfo info(path_);
    if (info.isFile()) d.fileSize = info.size();
    d.failure = plainFailure(process_.errorString());
    // QProcess may say so inside start(): the caller hears of it from the event loop.
    QTimer::singleShot(0, this, [this, d] { report(d); });
  });
}

MediaProbe::~MediaProbe() { end(); }

void MediaProbe::start(const QString& probeTool, const QString& path) {
  path_ = QFileInfo(path).absoluteFilePath();
  process_.setStandardInputFile(QProcess::nullDevice());
  process_.setProcessEnvironment(toolProcessEnvironment());
  prepareBackgroundTool(process_);
  if (probeTool.isEmpty()) {
    // No ffprobe: the file's size is all there is to tell.
    QTimer::singleShot(0, this, [this] {
      MediaDetails d;
      const QFileInfo info(path_);
      if (info.isFile()) d.fileSize = info.size();
      report(d);
    });
    return;
  }
  cpuAtLimit_ = 0;
  limit_.start();
  process_.start(probeTool, probeArguments(path_));
}

void MediaProbe::end() {
  limit_.stop();
  reported_ = true;
  if (process_.state() == QProcess::NotRunning) return;
  process_.disconnect(this);
  // ffprobe starts no programs of its own: ending it alone is enough, and it is reaped at once.
  process_.kill();
  process_.waitForFinished(1000);
}

void MediaProbe::endAndDelete() {
  limit_.stop();
  reported_ = true;
  if (process_.state() == QProcess::NotRunning) {
    deleteLater();
    return;
  }
  process_.disconnect(this);
  connect(&process_, &QProcess::finished, this, &QObject::deleteLater);
  process_.kill();
}

void MediaProbe::report(const MediaDetails& details) {
  if (reported_) return;
  reported_ = true;
  limit_.stop();
  Q_EMIT finished(details);
}

}  // namespace kx
