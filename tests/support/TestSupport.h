#pragma once

#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <functional>

#include "app/Dialogs.h"
#include "util/Platform.h"

namespace kxt {

// A temporary program folder: prog/ with its ConvertConfig and a drive root drive/.
class ProgramFolder {
 public:
  // withShippedConfig: copy the repository's ConvertConfig; otherwise an empty one.
  explicit ProgramFolder(bool withShippedConfig = true);
  QString root() const { return dir_.path() + QStringLiteral("/"); }
  QString programDir() const { return root() + QStringLiteral("prog/"); }
  QString configDir() const { return programDir() + QStringLiteral("ConvertConfig/"); }
  QString driveRoot() const { return root() + QStringLiteral("drive/"); }
  // A path under the temporary folder, its parent folders created.
  QString path(const QString& relative) const;
  void writeConfig(const QString& name, const QByteArray& bytes) const;
  void removeConfig(const QString& name) const;

 private:
  QTemporaryDir dir_;
};

class TestPlatform : public kx::Platform {
 public:
  explicit TestPlatform(const ProgramFolder& folder, QString language = QStringLiteral("ENU"));
  QString programFile() const override { return programDir_ + QStringLiteral("korvex"); }
  QString programDir() const override { return programDir_; }
  QString driveRoot() const override { return driveRoot_; }
  QString languageName() const override { return language; }
  // Never the real home: a per-user folder inside the temporary folder, missing at first.
  QString userConfigDir() const override { return userConfigDir_; }
  bool findProcess(const QString&) const override { return otherCopyRunning; }
  void exitNow(int code) override {
    exited = true;
    exitCode = code;
  }

  QString language;
  bool otherCopyRunning = false;
  bool exited = false;
  int exitCode = -1;

 private:
  QString programDir_;
  QString driveRoot_;
  QString userConfigDir_;
};

// Answers the window's modal parts in advance and records the messages shown.
class ScriptedDialogs : public kx::Dialogs {
 public:
  void message(QWidget*, const QString& text) override { messages << text; }
  bool askYesNo(QWidget*, const QString&, const QString& text) override {
    messages << text;
    return yes;
  }
  QString pickFolder(QWidget*, const QString&) override { return folders.isEmpty() ? QString() : folders.takeFirst(); }
  QStringList openFiles(QWidget*) override { return files; }
  QString saveFile(QWidget*) override { return saveTo; }

  QStringList messages;
  QStringList folders;
  QStringList files;
  QString saveTo;
  bool yes = true;
};

// Writes a media file with FFmpeg's generated sources; false when FFmpeg failed.
bool makeClip(const QString& path, double seconds, bool video = true, bool audio = true);
QByteArray readAll(const QString& path);
void writeFile(const QString& path, const QByteArray& bytes);
// Runs the event loop until pred is true or the time is up; returns pred().
bool waitUntil(const std::function<bool()>& pred, int timeoutMs);

}  // namespace kxt
