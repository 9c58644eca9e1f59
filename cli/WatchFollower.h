#pragma once

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

#include "run/SessionStart.h"
#include "util/DropRules.h"

namespace kx {
class RunEngine;
}

namespace kx::cli {

struct Context;

// The session a watch hands its files to, as korvex-cli made it.
struct WatchedSession {
  RunEngine& engine;
  std::function<OfferedFiles(const QList<QByteArray>&)> take;
  std::function<SessionStart()> start;
  std::function<void()> stop;
  std::function<void()> abort;
  std::function<void(const QList<int>&)> removeRows;
  std::function<bool(const QString&)> accepts;  // the names the session takes
  // Another copy of Korvex holds what a run needs (the PDF working folder): the run waits. The
  // words said while it waits.
  std::function<bool()> heldElsewhere;
  QString heldWords;
};

struct WatchChoice {
  QString folder;  // absolute
  bool subfolders = false;
  bool existing = false;
  bool json = false;
  QString memoryFile;       // what earlier watches converted
  QStringList skipFolders;  // output and working folders inside the watched one
  QJsonObject fields;       // the command's choice, for the JSON start event
};

// Watches the folder and hands each complete new file to the session, starting a run whenever
// files wait and none runs, until Ctrl+C or SIGTERM stops the running files as convert does.
// The exit status: 130 after such a stop, 2 when a run cannot start.
int watchFolder(const WatchedSession& session, const WatchChoice& choice, Context& c);

}  // namespace kx::cli
