#include "support/TestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QThread>

namespace kxt {

namespace {
void copyTree(const QString& from, const QString& to) {
  QDir().mkpath(to);
  for (const QFileInfo& e : QDir(from).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden)) {
    if (e.isDir())
      copyTree(e.absoluteFilePath(), to + QLatin1Char('/') + e.fileName());
    else
      QFile::copy(e.absoluteFilePath(), to + QLatin1Char('/') + e.fileName());
  }
}
}  // namespace

ProgramFolder::ProgramFolder(bool withShippedConfig) {
  QDir().mkpath(configDir());
  QDir().mkpath(driveRoot());
  if (withShippedConfig) copyTree(QStringLiteral(KORVEX_SOURCE_DIR "/ConvertConfig"), configDir());
}

QString ProgramFolder::path(const QString& relative) const {
  const QString p = root() + relative;
  QDir().mkpath(QFileInfo(p).absolutePath());
  return p;
}

void ProgramFolder::writeConfig(const QString& name, const QByteArray& bytes) const {
  writeFile(configDir() + name, bytes);
}

void ProgramFolder::removeConfig(const QString& name) const { QFile::remove(configDir() + name); }

TestPlatform::TestPlatform(const ProgramFolder& folder, QString lang)
    : language(std::move(lang)),
      programDir_(folder.programDir()),
      driveRoot_(folder.driveRoot()),
      userConfigDir_(folder.root() + QStringLiteral("config/korvex/")) {}

bool makeClip(const QString& path, double seconds, bool video, bool audio) {
  QStringList args{QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-y")};
  const QString d = QString::number(seconds);
  if (video)
    args << QStringLiteral("-f") << QStringLiteral("lavfi") << QStringLiteral("-i")
         << QStringLiteral("testsrc=size=160x120:rate=15:duration=") + d;
  if (audio)
    args << QStringLiteral("-f") << QStringLiteral("lavfi") << QStringLiteral("-i")
         << QStringLiteral("sine=frequency=440:duration=") + d;
  if (video) args << QStringLiteral("-pix_fmt") << QStringLiteral("yuv420p");
  args << path;
  QProcess p;
  p.setStandardInputFile(QProcess::nullDevice());
  p.start(QStringLiteral("ffmpeg"), args);
  return p.waitForFinished(60000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

QByteArray readAll(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeFile(const QString& path, const QByteArray& bytes) {
  QDir().mkpath(QFileInfo(path).absolutePath());
  QFile f(path);
  if (f.open(QIODevice::WriteOnly | QIODevice::Truncate)) f.write(bytes);
}

bool waitUntil(const std::function<bool()>& pred, int timeoutMs) {
  QElapsedTimer t;
  t.start();
  while (!pred() && t.elapsed() < timeoutMs) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    QThread::msleep(5);
  }
  return pred();
}

}  // namespace kxt
