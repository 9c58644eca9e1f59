// The real korvex-cli watching a real folder: files written into it by other processes, the
// real FFmpeg and pdftocairo, and what it keeps between its starts. Every wait is for something
// the program tells; the timeouts are only there so that a hang fails.
#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

#include <signal.h>
#include <unistd.h>

#include <functional>
#include <memory>

#include "run/ConvertedFiles.h"
#include "support/CliProgram.h"
#include "support/TestSupport.h"

namespace {

const QByteArray kCatalogue =
    "[mp3]\nCONV_TYPE=Audio\nCONV_ID=1\nLIST_MENU=To MP3\nExe=FFMPeg.exe\ninput_format=.wav\n"
    "Parameter=-i \"%1\" -c:a libmp3lame \"%2.mp3\"\n"
    "[copy]\nCONV_TYPE=Audio\nCONV_ID=2\nLIST_MENU=To a WAV copy\nExe=FFMPeg.exe\ninput_format=.wav\n"
    "Parameter=-i \"%1\" -c:a pcm_s16le \"%2_copy.wav\"\n"
    "[slow]\nCONV_TYPE=Audio\nCONV_ID=3\nLIST_MENU=To MP3 as it plays\nExe=FFMPeg.exe\ninput_format=.wav\n"
    "Parameter=-re -i \"%1\" -c:a libmp3lame -flush_packets 1 \"%2_rt.mp3\"\n";
const int kWait = 120000;

using Event = QJsonObject;

bool isFile(const Event& e, const char* state, const QString& path) {
  return e.value(QStringLiteral("event")).toString() == QLatin1String("file") &&
         e.value(QStringLiteral("state")).toString() == QLatin1String(state) &&
         e.value(QStringLiteral("path")).toString() == path;
}
bool isEvent(const Event& e, const char* event) {
  return e.value(QStringLiteral("event")).toString() == QLatin1String(event);
}

// Every file and folder under root, relative.
QStringList tree(const QString& root) {
  QStringList out;
  QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
  while (it.hasNext()) out << QDir(root).relativeFilePath(it.next());
  out.sort();
  return out;
}

double duration(const QString& file) {
  QProcess p;
  p.start(QStringLiteral("ffprobe"),
          {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-show_entries"),
           QStringLiteral("format=duration"), QStringLiteral("-of"), QStringLiteral("csv=p=0"), file});
  p.waitForFinished(60000);
  return p.readAllStandardOutput().trimmed().toDouble();
}

// korvex-cli's own program folder (as in the runs' tests), with a folder to watch and a folder
// beside it where files are made before they are moved in whole.
class WatchFolder {
 public:
  WatchFolder() {
    folder.writeConfig(QStringLiteral("KorvexParameter.cfg"), kCatalogue);
    program = kxt::placeCli(folder);
    QDir().mkpath(home());
    QDir().mkpath(watched());
    QDir().mkpath(stage());
    env = kxt::cliEnvironment(folder, home());
  }
  QString home() const { return folder.root() + QStringLiteral("home"); }
  QString watched() const { return folder.root() + QStringLiteral("in"); }
  QString stage() const { return folder.root() + QStringLiteral("stage"); }
  QString in(const QString& name) const { return watched() + QLatin1Char('/') + name; }
  // A clip made beside the folder and moved in at once, as a finished download arrives.
  bool drop(const QString& name, double seconds) const {
    const QString made = stage() + QLatin1Char('/') + name;
    QFile::remove(made);
    return kxt::makeClip(made, seconds, false, true) && (QFile::remove(in(name)) || true) &&
           QFile::rename(made, in(name));
  }

  kxt::ProgramFolder folder;
  QString program;
  QProcessEnvironment env;
};

// One korvex-cli watch with --json, read line by line as it tells.
class Watch {
 public:
  Watch(const WatchFolder& w, const QStringList& args) {
    p_.setProcessEnvironment(w.env);
    p_.setWorkingDirectory(w.folder.root());
    p_.setStandardInputFile(QProcess::nullDevice());
    p_.start(w.program, QStringList{QStringLiteral("watch"), QStringLiteral("--json")} + args);
    EXPECT_TRUE(p_.waitForStarted(10000));
  }
  ~Watch() {
    if (p_.state() != QProcess::NotRunning) {
      p_.kill();
      p_.waitForFinished(10000);
    }
  }
  // The first event `matches` accepts, waited for; an empty object when none came.
  Event waitFor(const std::function<bool(const Event&)>& matches) {
    QElapsedTimer t;
    t.start();
    for (;;) {
      for (const Event& e : events)
        if (matches(e)) return e;
      if (t.elapsed() > kWait || p_.state() == QProcess::NotRunning) {
        ADD_FAILURE() << "not told; stdout so far:\n" << out_.toStdString() << "stderr:\n" << err_.toStdString();
        return {};
      }
      p_.waitForReadyRead(200);
      read();
    }
  }
  Event waitForFile(const char* state, const QString& path) {
    return waitFor([&](const Event& e) { return isFile(e, state, path); });
  }
  int count(const std::function<bool(const Event&)>& matches) const {
    return int(std::count_if(events.begin(), events.end(), matches));
  }
  // Ctrl+C, and the exit status once it has ended.
  int interrupt() {
    ::kill(pid_t(p_.processId()), SIGINT);
    p_.waitForFinished(kWait);
    read();
    if (p_.state() != QProcess::NotRunning || p_.exitStatus() != QProcess::NormalExit) return -1;
    return p_.exitCode();
  }
  QProcess& process() { return p_; }
  QList<Event> events;

 private:
  void read() {
    out_ += p_.readAllStandardOutput();
    err_ += p_.readAllStandardError();
    int end;
    while ((end = out_.indexOf('\n', parsed_)) >= 0) {
      const QByteArray line = out_.mid(parsed_, end - parsed_);
      parsed_ = end + 1;
      const QJsonDocument doc = QJsonDocument::fromJson(line);
      EXPECT_TRUE(doc.isObject()) << line.toStdString();
      events << doc.object();
    }
  }
  QProcess p_;
  QByteArray out_, err_;
  int parsed_ = 0;
};

}  // namespace

// A file written in chunks, 300 ms apart, by a writer that keeps it open and pauses before its
// last chunk, is taken once, complete, and its output is whole.
TEST(CliWatch, AFileWrittenSlowlyIsConvertedOnceWhenComplete) {
  WatchFolder w;
  Watch watch(w, {QStringLiteral("--type"), QStringLiteral("1"), w.watched()});
  const Event started = watch.waitFor([](const Event& e) { return isEvent(e, "watch"); });
  EXPECT_EQ(started.value(QStringLiteral("found")).toInt(), 0);
  EXPECT_EQ(started.value(QStringLiteral("type")).toString(), QStringLiteral("1"));

  const QString source = w.stage() + QStringLiteral("/whole.wav");
  ASSERT_TRUE(kxt::makeClip(source, 3, false, true));
  const qint64 size = QFileInfo(source).size();
  const qint64 chunk = (size + 9) / 10;
  const QString target = w.in(QStringLiteral("slow.wav"));
  // Ten chunks, the file open all along; after the ninth it stays unchanged for longer than the
  // watch's settle time, so only its being open keeps it from being taken.
  QProcess writer;
  writer.start(QStringLiteral("sh"), {QStringLiteral("-c"),
                                      QStringLiteral("exec 3>\"$1\"; i=0; while [ $i -lt 10 ]; do "
                                                     "dd if=\"$0\" bs=$2 skip=$i count=1 status=none >&3; i=$((i+1)); "
                                                     "if [ $i -eq 9 ]; then sleep 2; else sleep 0.3; fi; done"),
                                      source, target, QString::number(chunk)});
  ASSERT_TRUE(writer.waitForStarted(10000));

  const Event taken = watch.waitForFile("taken", target);
  EXPECT_EQ(qint64(taken.value(QStringLiteral("size")).toDouble()), size);
  const Event finished = watch.waitForFile("finished", target);
  ASSERT_TRUE(writer.waitForFinished(kWait));
  const QString output = finished.value(QStringLiteral("output")).toString();
  EXPECT_EQ(output, w.in(QStringLiteral("slow.mp3")));
  EXPECT_NEAR(duration(output), 3.0, 0.15);

  // A second file, taken after the first had long been complete: the first was not taken again
  // meanwhile.
  ASSERT_TRUE(w.drop(QStringLiteral("next.wav"), 1));
  watch.waitForFile("finished", w.in(QStringLiteral("next.wav")));
  EXPECT_EQ(watch.count([&](const Event& e) { return isFile(e, "taken", target); }), 1);

  EXPECT_EQ(watch.interrupt(), 130);
  const Event summary = watch.waitFor([](const Event& e) { return isEvent(e, "summary"); });
  EXPECT_EQ(summary.value(QStringLiteral("finished")).toInt(), 2);
  EXPECT_TRUE(summary.value(QStringLiteral("stopped")).toBool());
  EXPECT_TRUE(tree(w.watched()).filter(QStringLiteral(".korvex-part")).isEmpty());
}

// Outputs written into the watched folder (its own --out) are never taken; a restart takes
// nothing again, neither the sources nor the outputs, files there at the start only with
// --existing, and a file that changed is taken again.
TEST(CliWatch, OutputsAndConvertedFilesAreNeverTakenAgainUnlessChanged) {
  WatchFolder w;
  const QStringList args{QStringLiteral("--type"), QStringLiteral("2"), QStringLiteral("--out"), w.watched(),
                         w.watched()};
  {
    Watch watch(w, args);
    watch.waitFor([](const Event& e) { return isEvent(e, "watch"); });
    ASSERT_TRUE(w.drop(QStringLiteral("a.wav"), 1));
    const Event a = watch.waitForFile("finished", w.in(QStringLiteral("a.wav")));
    EXPECT_EQ(a.value(QStringLiteral("output")).toString(), w.in(QStringLiteral("a_copy.wav")));
    // The output was complete before b arrived, so it would have been taken before b ended.
    ASSERT_TRUE(w.drop(QStringLiteral("b.wav"), 1));
    watch.waitForFile("finished", w.in(QStringLiteral("b.wav")));
    EXPECT_EQ(watch.count([](const Event& e) {
      return isEvent(e, "file") && e.value(QStringLiteral("path")).toString().contains(QLatin1String("_copy"));
    }),
              0);
    EXPECT_EQ(watch.interrupt(), 130);
  }
  EXPECT_TRUE(QFileInfo::exists(kx::ConvertedFiles::pathIn(w.folder.configDir() + QStringLiteral("KorvexState"))));
  // Seen at the next start, never converted.
  ASSERT_TRUE(w.drop(QStringLiteral("old.wav"), 1));

  {
    // Without --existing: old.wav is passed over, c.wav that comes later is taken.
    Watch watch(w, args);
    const Event started = watch.waitFor([](const Event& e) { return isEvent(e, "watch"); });
    EXPECT_EQ(started.value(QStringLiteral("found")).toInt(), 5);
    ASSERT_TRUE(w.drop(QStringLiteral("c.wav"), 1));
    watch.waitForFile("finished", w.in(QStringLiteral("c.wav")));
    // Only c.wav: taken, started, finished.
    EXPECT_EQ(watch.count([](const Event& e) { return isEvent(e, "file"); }), 3);
    EXPECT_EQ(watch.interrupt(), 130);
  }
  {
    // With --existing: of all the files there, only old.wav, never converted, is taken; the
    // files there at the start are ready at the same look as the first of them.
    Watch watch(w, QStringList{QStringLiteral("--existing")} + args);
    watch.waitForFile("finished", w.in(QStringLiteral("old.wav")));
    // a.wav rewritten: a new file under the old name.
    ASSERT_TRUE(w.drop(QStringLiteral("a.wav"), 2));
    const Event again = watch.waitForFile("taken", w.in(QStringLiteral("a.wav")));
    EXPECT_EQ(qint64(again.value(QStringLiteral("size")).toDouble()), QFileInfo(w.in(QStringLiteral("a.wav"))).size());
    const Event a = watch.waitForFile("finished", w.in(QStringLiteral("a.wav")));
    EXPECT_TRUE(QFileInfo::exists(a.value(QStringLiteral("output")).toString()));
    QStringList taken;
    for (const Event& e : watch.events)
      if (isEvent(e, "file") && e.value(QStringLiteral("state")).toString() == QLatin1String("taken"))
        taken << QFileInfo(e.value(QStringLiteral("path")).toString()).fileName();
    EXPECT_EQ(taken, (QStringList{QStringLiteral("old.wav"), QStringLiteral("a.wav")}));
    EXPECT_EQ(watch.interrupt(), 130);
  }
}

// The watched folder goes away (an unmounted share) and comes back: told both times, the
// program runs on, and a file that arrives afterwards is converted.
TEST(CliWatch, AFolderThatGoesAwayAndComesBackIsWatchedAgain) {
  WatchFolder w;
  Watch watch(w, {QStringLiteral("--type"), QStringLiteral("1"), w.watched()});
  watch.waitFor([](const Event& e) { return isEvent(e, "watch"); });
  const QString away = w.folder.root() + QStringLiteral("away");
  ASSERT_TRUE(QDir().rename(w.watched(), away));
  const Event gone = watch.waitFor([](const Event& e) { return isEvent(e, "folder"); });
  EXPECT_EQ(gone.value(QStringLiteral("state")).toString(), QStringLiteral("gone"));
  EXPECT_EQ(gone.value(QStringLiteral("path")).toString(), w.watched());
  EXPECT_EQ(watch.process().state(), QProcess::Running);
  ASSERT_TRUE(QDir().rename(away, w.watched()));
  watch.waitFor([](const Event& e) {
    return isEvent(e, "folder") && e.value(QStringLiteral("state")).toString() == QLatin1String("back");
  });
  ASSERT_TRUE(w.drop(QStringLiteral("after.wav"), 1));
  watch.waitForFile("finished", w.in(QStringLiteral("after.wav")));
  EXPECT_EQ(watch.interrupt(), 130);
}

// Ctrl+C during a conversion ends FFmpeg and leaves no partial output, as convert does.
TEST(CliWatch, StopDuringAConversionLeavesNoPartialOutput) {
  WatchFolder w;
  Watch watch(w, {QStringLiteral("--type"), QStringLiteral("3"), w.watched()});
  watch.waitFor([](const Event& e) { return isEvent(e, "watch"); });
  ASSERT_TRUE(w.drop(QStringLiteral("long.wav"), 30));
  watch.waitForFile("started", w.in(QStringLiteral("long.wav")));
  // FFmpeg writes under the partial name as it plays.
  ASSERT_TRUE(
      kxt::waitUntil([&] { return !tree(w.watched()).filter(QStringLiteral(".korvex-part")).isEmpty(); }, kWait));
  EXPECT_EQ(watch.interrupt(), 130);
  EXPECT_EQ(watch.count([&](const Event& e) { return isFile(e, "stopped", w.in(QStringLiteral("long.wav"))); }), 1);
  EXPECT_EQ(tree(w.watched()), QStringList{QStringLiteral("long.wav")});
}

// PDFs: each new PDF's pages into a folder of their own.
TEST(CliWatch, PdfsArriveAndTheirPagesAreRendered) {
  WatchFolder w;
  Watch watch(w, {QStringLiteral("--pdf"), QStringLiteral("--dpi"), QStringLiteral("30"), w.watched()});
  watch.waitFor([](const Event& e) { return isEvent(e, "watch"); });
  const QString made = w.stage() + QStringLiteral("/Report.pdf");
  ASSERT_TRUE(kxt::makePdf(made, 2));
  ASSERT_TRUE(QFile::rename(made, w.in(QStringLiteral("Report.pdf"))));
  const Event done = watch.waitForFile("finished", w.in(QStringLiteral("Report.pdf")));
  EXPECT_EQ(done.value(QStringLiteral("output")).toString(), w.in(QStringLiteral("Report")));
  EXPECT_EQ(tree(w.watched()), (QStringList{QStringLiteral("Report"), QStringLiteral("Report.pdf"),
                                            QStringLiteral("Report/001.png"), QStringLiteral("Report/002.png")}));
  EXPECT_EQ(watch.interrupt(), 130);
}

// Usage errors end at once with 2.
TEST(CliWatch, UsageErrorsEndWithTwo) {
  WatchFolder w;
  const QList<QStringList> cases{
      {},
      {QStringLiteral("--type"), QStringLiteral("1")},
      {QStringLiteral("--type"), QStringLiteral("1"), QStringLiteral("--pdf"), w.watched()},
      {QStringLiteral("--type"), QStringLiteral("1"), QStringLiteral("--jpeg"), w.watched()},
      {QStringLiteral("--type"), QStringLiteral("1"), w.watched(), w.stage()},
      {QStringLiteral("--type"), QStringLiteral("1"), w.folder.root() + QStringLiteral("missing")},
      {QStringLiteral("--type"), QStringLiteral("99"), w.watched()},
  };
  for (const QStringList& args : cases) {
    SCOPED_TRACE(args.join(QLatin1Char(' ')).toStdString());
    QProcess p;
    p.setProcessEnvironment(w.env);
    p.start(w.program, QStringList{QStringLiteral("watch")} + args);
    ASSERT_TRUE(p.waitForFinished(kWait));
    EXPECT_EQ(p.exitCode(), 2) << p.readAllStandardError().toStdString();
  }
}
