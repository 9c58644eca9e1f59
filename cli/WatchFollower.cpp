/*
 * Watches a folder and hands each new, complete file to a session's run engine, starting a run
 * whenever files wait and none runs, and tells every step as a plain line or as a JSON object.
 * WatchFollower joins three sources of events: the FolderWatch signals, the RunEngine's per-file
 * and end-of-run signals, and the end signals. WatchReport only formats what it is told. A file is
 * refused while the ConvertedFiles memory holds it with the same stamp, while the current list
 * made it as output, and while its row has not ended. follow() starts the watch and runs the loop
 * until an end signal or a failed start quits it, then aborts the session before it tells the
 * summary.
 */
#include "cli/WatchFollower.h"

#include <QEventLoop>
#include <QFile>
#include <QHash>
#include <QIODevice>
#include <QTimer>

#include "cli/CliOptions.h"
#include "cli/CliReport.h"
#include "cli/Commands.h"
#include "config/GlobalInfo.h"
#include "config/KorvexState.h"
#include "platform/ProcessTable.h"
#include "platform/TerminationSignals.h"
#include "run/ConvertedFiles.h"
#include "run/FolderWatch.h"
#include "run/RunEngine.h"
#include "util/FileNames.h"
#include "util/TextRules.h"

namespace kx::cli {

namespace {

// Encodes the text as UTF-8 and adds no line end, so each caller ends its own line.
void write(QIODevice& out, const QString& text) { out.write(text.toUtf8()); }

// Tells what the watch does: a line each, or a JSON object each.
class WatchReport {
 public:
  WatchReport(Context& c, bool json) : c_(c), json_(json) {}
  // found is how many files the watch saw when it started. Example: found 3 with --existing off
  // gives "watching: /in (3 files there passed over; --existing takes them)".
  void watching(const WatchChoice& w, int found) {
    if (json_) {
      QJsonObject o{{QStringLiteral("event"), QStringLiteral("watch")},
                    {QStringLiteral("folder"), w.folder},
                    {QStringLiteral("subfolders"), w.subfolders},
                    {QStringLiteral("existing"), w.existing},
                    {QStringLiteral("found"), found}};
      // The command's own fields go in after the fixed keys, so a field with the same key replaces
      // the fixed one.
      for (auto it = w.fields.begin(); it != w.fields.end(); ++it) o.insert(it.key(), it.value());
      c_.out.write(jsonLine(o));
      return;
    }
    QString line = QStringLiteral("watching: ") + w.folder;
    if (found > 0) {
      const QString files = found == 1 ? QStringLiteral("1 file") : QStringLiteral("%1 files").arg(found);
      line += w.existing ? QStringLiteral(" (%1 there; those not converted before are taken)").arg(files)
                         : QStringLiteral(" (%1 there passed over; --existing takes them)").arg(files);
    }
    write(c_.out, line + QLatin1Char('\n'));
  }
  void taken(const QString& path, const FileStamp& stamp) {
    if (json_)
      c_.out.write(jsonLine({{QStringLiteral("event"), QStringLiteral("file")},
                             {QStringLiteral("state"), QStringLiteral("taken")},
                             {QStringLiteral("path"), path},
                             {QStringLiteral("size"), double(stamp.size)}}));
    else
      write(c_.out, QStringLiteral("taken: ") + path + QLatin1Char('\n'));
  }
  // Started events appear only in JSON; the text output stays silent until a file finishes, fails
  // or is stopped.
  void file(const FileEvent& e) {
    if (json_)
      c_.out.write(jsonLine(fileJson(e)));
    else if (e.state != FileState::Started)
      write(c_.out, fileLine(e) + QLatin1Char('\n'));
  }
  void folder(const QString& path, bool back) {
    if (json_)
      c_.out.write(jsonLine({{QStringLiteral("event"), QStringLiteral("folder")},
                             {QStringLiteral("state"), back ? QStringLiteral("back") : QStringLiteral("gone")},
                             {QStringLiteral("path"), path}}));
    else
      write(c_.out, (back ? QStringLiteral("folder back: ") : QStringLiteral("folder gone, watching for it: ")) + path +
                        QLatin1Char('\n'));
  }
  // Text mode uses the language file's summary words, with " (stopped)" added after an end signal.
  void finished(int finished, int failed, bool stopped) {
    if (json_) {
      c_.out.write(jsonLine({{QStringLiteral("event"), QStringLiteral("summary")},
                             {QStringLiteral("finished"), finished},
                             {QStringLiteral("failed"), failed},
                             {QStringLiteral("stopped"), stopped}}));
      return;
    }
    QString text = runSummary(c_.st.GlobalInf.get(), finished, failed);
    if (stopped) text += QStringLiteral(" (stopped)");
    write(c_.out, text + QLatin1Char('\n'));
  }

 private:
  Context& c_;
  bool json_;
};

// Follows a watch from its start to an end signal, and keeps the count of finished and failed
// files for the summary.
class WatchFollower : public QObject {
 public:
  // watch_ is built from watchOptions(), which reads s_ and w_; this works only because those
  // members are declared, and so set up, before watch_. If the memory cannot be read, that is told
  // and the watch goes on.
  WatchFollower(const WatchedSession& s, const WatchChoice& w, Context& c)
      : s_(s), w_(w), c_(c), report_(c, w.json), memory_(w.memoryFile), watch_(watchOptions()) {
    if (const QString why = memory_.load(); !why.isEmpty())
      say(c_, QStringLiteral("What earlier watches converted cannot be read, so it starts anew: ") + why);
    connect(&watch_, &FolderWatch::fileReady, this, &WatchFollower::offer);
    connect(&watch_, &FolderWatch::folderGone, this, [this](const QString& f) { report_.folder(f, false); });
    connect(&watch_, &FolderWatch::folderBack, this, [this](const QString& f) { report_.folder(f, true); });
    RunEngine& engine = s_.engine;
    // Engine events carry an id; an id that is no longer in the list (i < 0) is ignored.
    connect(&engine, &RunEngine::fileStarted, this, [this](quint64 id) {
      const int i = s_.engine.indexOf(id);
      if (i >= 0) report_.file({FileState::Started, s_.engine.at(i).path, {}, {}});
    });
    connect(&engine, &RunEngine::fileEnded, this, &WatchFollower::onFileEnded);
    connect(&engine, &RunEngine::fileStopped, this, [this](quint64 id) {
      const int i = s_.engine.indexOf(id);
      if (i >= 0) report_.file({FileState::Stopped, s_.engine.at(i).path, {}, {}});
    });
    // After what the session itself does at the run's end.
    connect(&engine, &RunEngine::runEnded, this, [this] { QTimer::singleShot(0, this, &WatchFollower::onRunEnded); });
    // Only the first end signal acts. If a run goes, it is stopped, and onRunEnded quits the loop
    // once the run has ended; if no run goes, the loop quits at once.
    connect(&c_.endSignals, &TerminationSignals::received, this, [this] {
      if (std::exchange(interrupted_, true)) return;
      if (s_.engine.running())
        s_.stop();
      else
        loop_.quit();
    });
  }

  int follow() {
    report_.watching(w_, watch_.start());
    // An end signal or a failed start that came before this point skips the loop entirely.
    if (!interrupted_ && status_ == 0) loop_.exec();
    // As convert: the stopped tools are waited for and what they wrote goes before the end.
    s_.abort();
    report_.finished(finished_, failed_, interrupted_);
    // The loop is quit only by an end signal or by a failed start, so any status other than a
    // start failure is the interrupted one.
    if (status_ != 0) return status_;
    return kInterrupted;
  }

 private:
  FolderWatch::Options watchOptions() const {
    FolderWatch::Options o;
    o.folder = w_.folder;
    o.subfolders = w_.subfolders;
    o.offerExisting = w_.existing;
    o.accepts = s_.accepts;
    // Lets the watch ask whether another process still holds a file open.
    o.heldOpen = [](const QString& path) { return fileHeldByOtherProcess(path); };
    o.skipFolders = w_.skipFolders;
    return o;
  }

  // The row of this file that has not ended yet, or -1.
  int unendedRow(const QString& path) const {
    // Only rows that are Waiting or Running count; rows that ended are left out.
    for (int i = 0; i < s_.engine.count(); ++i) {
      const RunItem& item = s_.engine.at(i);
      if (item.path == path && (item.state == RowState::Waiting || item.state == RowState::Running)) return i;
    }
    return -1;
  }

  // What this run made: not yet in the memory while its row is still in the list.
  bool madeNow(const QString& path) const {
    // A file this run wrote into the watched folder is never taken back as a source while its row
    // stays in the list.
    for (int i = 0; i < s_.engine.count(); ++i)
      if (s_.engine.at(i).output == path) return true;
    return false;
  }

  void offer(const QString& path, const FileStamp& stamp) {
    if (interrupted_ || memory_.taken(path, stamp) || madeNow(path)) return;
    // Changed while it waits or converts: looked at again once its row has ended.
    if (unendedRow(path) >= 0) return;
    // The session gets the path as its encoded bytes. An empty taken list means it refused the
    // file; only unusable names are told, and other refusals are silent.
    const OfferedFiles offered = s_.take({QFile::encodeName(path)});
    if (offered.taken.isEmpty()) {
      const TGlobalInfo* t = c_.st.GlobalInf.get();
      if (!offered.unusable.isEmpty()) say(c_, unusableNamesMessage(offered.unusable, t->GetCV_Msg_UnusableNames()));
      return;
    }
    // Kept until the row ends, so that the memory records the stamp the file had when it was
    // taken.
    stamps_.insert(path, stamp);
    report_.taken(path, stamp);
    startIfIdle();
  }

  void onFileEnded(quint64 id, const JobEnd& end) {
    const int i = s_.engine.indexOf(id);
    if (i < 0) return;
    const RunItem& item = s_.engine.at(i);
    // The output path is reported only for a finished file; a failed one carries its reason.
    report_.file(
        {end.ok ? FileState::Finished : FileState::Failed, item.path, end.ok ? item.output : QString(), end.reason});
    // take() also removes the entry; a path that has no entry gives a default stamp.
    const FileStamp stamp = stamps_.take(item.path);
    if (end.ok) {
      ++finished_;
      // Only finished files are remembered, so a failed file can be offered again once its stamp
      // changes.
      const WriteResult saved = memory_.remember(item.path, stamp, item.output);
      if (!saved.ok) say(c_, QStringLiteral("What was converted cannot be kept: ") + saved.message());
    } else {
      ++failed_;
    }
    // A file that changed while it converted is a new file; a failed one waits for a change.
    if (FolderWatch::stampOf(item.path) != stamp) watch_.reconsider(item.path);
  }

  // After an end signal, the runEnded of the stopped run is the point at which the loop may quit.
  void onRunEnded() {
    if (interrupted_) {
      loop_.quit();
      return;
    }
    // Ended rows leave the list, so a watch of days keeps a short one.
    QList<int> ended;
    for (int i = 0; i < s_.engine.count(); ++i)
      if (s_.engine.at(i).state != RowState::Waiting) ended << i;
    // Rows are removed only once the engine is idle. startIfIdle then starts the files that were
    // taken during the run.
    if (!ended.isEmpty() && !s_.engine.running()) s_.removeRows(ended);
    startIfIdle();
  }

  void startIfIdle() {
    // Does nothing while a run goes, when nothing waits, or after an end signal.
    if (s_.engine.running() || s_.engine.waiting() == 0 || interrupted_) return;
    if (s_.heldElsewhere && s_.heldElsewhere()) {
      // Said once per wait; looked at again twice a second, as pdf waits.
      if (!std::exchange(waitingForOther_, true)) say(c_, s_.heldWords);
      // Tried again every 500 ms until the other copy lets go.
      QTimer::singleShot(500, this, &WatchFollower::startIfIdle);
      return;
    }
    // Cleared so that the next wait is told once again.
    waitingForOther_ = false;
    const SessionStart start = s_.start();
    if (start.started) return;
    say(c_, start.message.isEmpty() ? QStringLiteral("The run cannot start") : start.message);
    // The failed start ends the watch: follow() returns this status instead of the interrupted
    // one.
    status_ = kUsageOrSetUp;
    loop_.quit();
  }

  const WatchedSession& s_;
  const WatchChoice& w_;
  Context& c_;
  WatchReport report_;
  ConvertedFiles memory_;
  FolderWatch watch_;
  QEventLoop loop_;
  QHash<QString, FileStamp> stamps_;  // what each file was when it was taken
  int finished_ = 0;
  int failed_ = 0;
  int status_ = 0;
  bool interrupted_ = false;
  bool waitingForOther_ = false;
};

}  // namespace

// The follower lives on the stack for this call only; it holds the session and the choice by
// reference.
int watchFolder(const WatchedSession& session, const WatchChoice& choice, Context& c) {
  WatchFollower follower(session, choice, c);
  return follower.follow();
}

}  // namespace kx::cli
