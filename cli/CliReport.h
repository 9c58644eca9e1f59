#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <memory>

class QIODevice;

namespace kx::cli {

// What korvex-cli tells of a run, whatever form it takes on stdout.
struct RunStart {
  QJsonObject fields;  // the command and its choice, as the JSON start event gives them
  int files = 0;
};

enum class FileState { Started, Finished, Failed, Stopped };
struct FileEvent {
  FileState state = FileState::Started;
  QString path;
  QString output;  // what a finished file made
  QString reason;  // why it failed, or the note of a finished file; the window's sentences
};

struct RunningFile {
  QString path;
  int percent = 0;
  bool operator==(const RunningFile& o) const { return path == o.path && percent == o.percent; }
};
struct Progress {
  int done = 0;  // files that ended, finished or failed
  int total = 0;
  int percent = 0;  // of the whole run
  QList<RunningFile> running;
  QString timeLeft;  // the core's time left in the user's words; empty while unknown
  bool operator==(const Progress& o) const {
    return done == o.done && total == o.total && percent == o.percent && running == o.running && timeLeft == o.timeLeft;
  }
  bool operator!=(const Progress& o) const { return !(*this == o); }
};

struct Summary {
  int finished = 0;
  int failed = 0;
  bool stopped = false;
  QString text;  // "2 finished, 1 failed" in the user's words
};

// Where the tellings go: a terminal, a program reading JSON, or a pipe or file.
class Report {
 public:
  virtual ~Report() = default;
  virtual void started(const RunStart& start) = 0;
  virtual void file(const FileEvent& event) = 0;
  // A few times a second at most, and only when something changed.
  virtual void progress(const Progress& progress) = 0;
  virtual void finished(const Summary& summary) = 0;
};

enum class ReportKind {
  Terminal,  // one progress line redrawn in place, a line for every file that ends
  Json,      // one JSON object per line
  Plain,     // a line for every file that ends
};
ReportKind reportKind(bool json, bool outputIsTerminal);
// columns: the terminal's width, to keep the progress line on one line (0: unknown).
std::unique_ptr<Report> makeReport(ReportKind kind, QIODevice& out, int columns = 0);

// The pieces of the reports, for the tests.
QByteArray jsonLine(const QJsonObject& object);
QJsonObject fileJson(const FileEvent& event);
QJsonObject progressJson(const Progress& progress);
// "finished: PATH -> OUTPUT", "failed: PATH: REASON", "stopped: PATH": one line each.
QString fileLine(const FileEvent& event);
// "[2/5] 40% | a.mp4 62% b.mp4 10% | 0:42 left", cut to fit `columns` (0: not cut).
QString progressLine(const Progress& progress, int columns);

}  // namespace kx::cli
