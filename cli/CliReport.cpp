/*
 * Turns a run's events into one of three outputs on a given device: compact JSON objects one per
 * line, a plain line for each file that ends, or a terminal view where one progress line is
 * redrawn in place and ended files are printed above it. makeReport builds the report class for
 * the ReportKind that reportKind derives from --json and whether stdout is a terminal. The free
 * formatters fileLine, progressLine, fileJson, progressJson and jsonLine build the text the
 * reports write. Only the terminal report keeps state between calls: the progress text now on
 * screen.
 */
#include "cli/CliReport.h"

#include <QFileInfo>
#include <QIODevice>
#include <QJsonArray>
#include <QJsonDocument>

namespace kx::cli {

namespace {

// Anything not named above, which among FileState's values is Stopped, becomes "stopped"; the same
// word is the JSON "state" value and the first word of a plain or terminal line.
QString stateName(FileState state) {
  switch (state) {
    case FileState::Started:
      return QStringLiteral("started");
    case FileState::Finished:
      return QStringLiteral("finished");
    case FileState::Failed:
      return QStringLiteral("failed");
    default:
      return QStringLiteral("stopped");
  }
}

// A reason on one line: the window's sentence and the tool's line, side by side.
QString oneLine(const QString& text) {
  // Empty lines are dropped and each kept line is trimmed, so "Cannot open\r\n  tool: error\n"
  // becomes "Cannot open | tool: error".
  QStringList lines = text.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
  for (QString& l : lines) l = l.trimmed();
  return lines.join(QStringLiteral(" | "));
}

void write(QIODevice& out, const QString& text) { out.write(text.toUtf8()); }

class JsonReport : public Report {
 public:
  explicit JsonReport(QIODevice& out) : out_(out) {}
  void started(const RunStart& start) override {
    // The start fields are inserted after "event" and "files", so a field with either name would
    // replace them.
    QJsonObject o{{QStringLiteral("event"), QStringLiteral("start")}, {QStringLiteral("files"), start.files}};
    for (auto it = start.fields.begin(); it != start.fields.end(); ++it) o.insert(it.key(), it.value());
    out_.write(jsonLine(o));
  }
  void file(const FileEvent& event) override { out_.write(jsonLine(fileJson(event))); }
  void progress(const Progress& progress) override { out_.write(jsonLine(progressJson(progress))); }
  // The JSON summary carries only the counts and the stopped flag; s.text is written only by the
  // human-readable reports.
  void finished(const Summary& s) override {
    out_.write(jsonLine({{QStringLiteral("event"), QStringLiteral("summary")},
                         {QStringLiteral("finished"), s.finished},
                         {QStringLiteral("failed"), s.failed},
                         {QStringLiteral("stopped"), s.stopped}}));
  }

 private:
  QIODevice& out_;
};

class PlainReport : public Report {
 public:
  explicit PlainReport(QIODevice& out) : out_(out) {}
  void started(const RunStart&) override {}
  void file(const FileEvent& event) override {
    // Started events give no line here; only files that end are listed, one line each.
    if (event.state != FileState::Started) write(out_, fileLine(event) + QLatin1Char('\n'));
  }
  void progress(const Progress&) override {}
  void finished(const Summary& s) override {
    if (!s.text.isEmpty()) write(out_, s.text + QLatin1Char('\n'));
  }

 private:
  QIODevice& out_;
};

// The progress line is redrawn in place; a file that ends gets a line of its own above it.
class TerminalReport : public Report {
 public:
  TerminalReport(QIODevice& out, int columns) : out_(out), columns_(columns) {}
  void started(const RunStart&) override {}
  void file(const FileEvent& event) override {
    // A file that starts leaves the progress line as it is.
    if (event.state == FileState::Started) return;
    clearLine();
    write(out_, fileLine(event) + QLatin1Char('\n'));
    // The progress line is written again below the file's line, so it always stays last on the
    // screen.
    if (!line_.isEmpty()) write(out_, line_);
  }
  void progress(const Progress& progress) override {
    clearLine();
    // Remembered so that clearLine and a later file line know what is on screen.
    line_ = progressLine(progress, columns_);
    write(out_, line_);
  }
  void finished(const Summary& s) override {
    clearLine();
    // Forgotten after being wiped, so nothing redraws it and the summary begins at the start of an
    // empty line.
    line_.clear();
    if (!s.text.isEmpty()) write(out_, s.text + QLatin1Char('\n'));
  }

 private:
  void clearLine() {
    // "\r" moves to the line's start and "ESC [K" erases to its end; nothing is sent while no
    // progress line is shown.
    if (!line_.isEmpty()) out_.write("\r\x1b[K");
  }
  QIODevice& out_;
  int columns_;
  QString line_;  // on the screen now, without a line end
};

}  // namespace

ReportKind reportKind(bool json, bool outputIsTerminal) {
  // --json wins whether or not stdout is a terminal.
  if (json) return ReportKind::Json;
  return outputIsTerminal ? ReportKind::Terminal : ReportKind::Plain;
}

std::unique_ptr<Report> makeReport(ReportKind kind, QIODevice& out, int columns) {
  switch (kind) {
    case ReportKind::Json:
      return std::make_unique<JsonReport>(out);
    case ReportKind::Terminal:
      return std::make_unique<TerminalReport>(out, columns);
    default:
      return std::make_unique<PlainReport>(out);
  }
}

// Compact output has no line breaks inside, so the added '\n' gives exactly one object per line.
QByteArray jsonLine(const QJsonObject& object) { return QJsonDocument(object).toJson(QJsonDocument::Compact) + '\n'; }

QJsonObject fileJson(const FileEvent& event) {
  QJsonObject o{{QStringLiteral("event"), QStringLiteral("file")},
                {QStringLiteral("state"), stateName(event.state)},
                {QStringLiteral("path"), event.path}};
  // Empty output and reason are left out of the object rather than written as empty strings.
  if (!event.output.isEmpty()) o.insert(QStringLiteral("output"), event.output);
  if (!event.reason.isEmpty()) o.insert(QStringLiteral("reason"), event.reason);
  return o;
}

QJsonObject progressJson(const Progress& p) {
  QJsonArray running;
  for (const RunningFile& f : p.running)
    running.append(QJsonObject{{QStringLiteral("path"), f.path}, {QStringLiteral("percent"), f.percent}});
  QJsonObject o{{QStringLiteral("event"), QStringLiteral("progress")},
                {QStringLiteral("done"), p.done},
                {QStringLiteral("total"), p.total},
                {QStringLiteral("percent"), p.percent},
                {QStringLiteral("running"), running}};
  // While the time left is unknown the key is absent.
  if (!p.timeLeft.isEmpty()) o.insert(QStringLiteral("timeLeft"), p.timeLeft);
  return o;
}

QString fileLine(const FileEvent& e) {
  QString line = stateName(e.state) + QStringLiteral(": ") + e.path;
  if (!e.output.isEmpty()) line += QStringLiteral(" -> ") + e.output;
  // A finished file's note follows " | ", a failed file's reason follows ": ", e.g. "finished:
  // /a.mp4 -> /a.mkv | note" and "failed: /b.mp4: reason".
  if (!e.reason.isEmpty())
    line += (e.state == FileState::Finished ? QStringLiteral(" | ") : QStringLiteral(": ")) + oneLine(e.reason);
  return line;
}

QString progressLine(const Progress& p, int columns) {
  // With done 2, total 5 and percent 40 this starts as "[2/5] 40%".
  QString line = QStringLiteral("[%1/%2] %3%").arg(p.done).arg(p.total).arg(p.percent);
  if (!p.running.isEmpty()) {
    line += QStringLiteral(" |");
    for (const RunningFile& f : p.running)
      line += QStringLiteral(" %1 %2%").arg(QFileInfo(f.path).fileName()).arg(f.percent);
  }
  if (!p.timeLeft.isEmpty()) line += QStringLiteral(" | ") + p.timeLeft;
  // A line longer than the terminal would wrap, and \r would then redraw only its last part.
  if (columns > 1 && line.size() >= columns) line = line.left(columns - 2) + QChar(0x2026);
  return line;
}

}  // namespace kx::cli
