#include <gtest/gtest.h>

#include <QFileInfo>

#include "media/MediaSession.h"
#include "support/SessionFolder.h"

using kx::MediaSession;
using kx::RunStatus;

namespace {

const QByteArray kCatalogue =
    "[mp3]\nCONV_TYPE=Audio\nCONV_ID=1\nLIST_MENU=To MP3\nExe=FFMPeg.exe\ninput_format=.wav\n"
    "Parameter=-i \"%1\" -c:a libmp3lame \"%2.mp3\"\n"
    "[gone]\nCONV_TYPE=Audio\nCONV_ID=2\nLIST_MENU=Elsewhere\nExe=no-such-converter.exe\ninput_format=.wav\n"
    "Parameter=-i \"%1\" \"%2.mp3\"\n"
    "[none]\nCONV_TYPE=Audio\nCONV_ID=3\nLIST_MENU=Takes nothing\nExe=FFMPeg.exe\ninput_format=\n"
    "Parameter=-i \"%1\" \"%2.mp3\"\n";

QStringList states(const kx::WorkList& list) {
  QStringList s;
  for (int i = 0; i < list.count(); ++i) s << kx::rowStateText(list.at(i).state);
  return s;
}

}  // namespace

// The whole road of a media list, from the type choice to "Finished", with no window: the
// session decides and tells; nothing here is a control.
TEST(MediaSession, ConvertsAListWithoutAWindow) {
  kxt::SessionFolder s;
  s.folder.writeConfig(QStringLiteral("KorvexParameter.cfg"), kCatalogue);
  MediaSession session(s.state, s.platform);
  ASSERT_TRUE(session.readParameterData(QStringLiteral("ALL")).ok);
  ASSERT_EQ(session.types().size(), 3u);

  // Files come once a type that takes them is chosen.
  EXPECT_EQ(session.whyNoFilesTaken(), QStringLiteral("Select the item you want to transform"));
  ASSERT_TRUE(session.chooseType(0));
  EXPECT_EQ(session.SuffixList, QStringList({".wav"}));
  const QString a = s.folder.path(QStringLiteral("in/a.wav"));
  const QString b = s.folder.path(QStringLiteral("in/b.wav"));
  ASSERT_TRUE(kxt::makeClip(a, 1, false) && kxt::makeClip(b, 1, false));
  kxt::writeFile(s.folder.path(QStringLiteral("in/notes.txt")), "x");
  kx::OfferedFiles offer = session.takeFiles({QFile::encodeName(s.folder.root() + QStringLiteral("in"))});
  offer.taken.sort();  // a folder gives its files in the file system's order
  EXPECT_EQ(offer.taken, QStringList({a, b}));
  EXPECT_EQ(offer.refused, QStringList({"notes.txt"}));
  // The details reader gives each waiting file its length, and the totals count it.
  ASSERT_TRUE(kxt::waitUntil([&] { return session.list().at(0).units > 0 && session.list().at(1).units > 0; }, 60000));
  EXPECT_EQ(session.totalsText(), QStringLiteral("Waiting: 2 files, 0:02 in all"));

  QList<RunStatus> animations;
  QStringList fileLabels, summaries;
  int lastProgress = -1;
  QObject::connect(&session, &MediaSession::animation, [&](RunStatus st) { animations << st; });
  QObject::connect(&session, &MediaSession::fileLabel, [&](const QString& t) { fileLabels << t; });
  QObject::connect(&session, &MediaSession::progress, [&](int position, const QString&) { lastProgress = position; });
  QObject::connect(&session, &MediaSession::runEnded, [&](const QString& summary) { summaries << summary; });
  ASSERT_TRUE(session.start().started);
  ASSERT_TRUE(kxt::waitUntil([&] { return !summaries.isEmpty(); }, 120000));

  EXPECT_EQ(states(session.list()), QStringList({"Finished", "Finished"}));
  for (const QString& output : {QStringLiteral("in/a.mp3"), QStringLiteral("in/b.mp3")})
    EXPECT_GT(QFileInfo(s.folder.root() + output).size(), 0) << output.toStdString();
  EXPECT_EQ(summaries, QStringList({"[ To MP3 ] Convert Over. 2 finished, 0 failed"}));
  // Each file's label named it with its place in the list.
  for (int i = 0; i < 2; ++i)
    EXPECT_TRUE(fileLabels.contains(QStringLiteral("[ %1 / 2 ] : ").arg(i + 1) +
                                    QFileInfo(session.list().at(i).path).fileName()))
        << fileLabels.join(QLatin1Char('|')).toStdString();
  EXPECT_EQ(lastProgress, 100);
  EXPECT_EQ(animations, QList<RunStatus>({RunStatus::Running, RunStatus::Finished}));
  EXPECT_EQ(session.FGIFState, QStringLiteral("3"));
  // The list is kept with its type and output choice.
  const kx::SavedMediaList saved = session.savedList();
  EXPECT_EQ(saved.typeId, QStringLiteral("1"));
  EXPECT_EQ(saved.rows.size(), 2);

  // Nothing waits any more: a second start says so and starts nothing.
  const kx::SessionStart again = session.start();
  EXPECT_FALSE(again.started);
  EXPECT_FALSE(again.message.isEmpty());
}

// The checks before a run, in their order, each with what the user is told.
TEST(MediaSession, AStartThatCannotBeSaysWhy) {
  kxt::SessionFolder s;
  s.folder.writeConfig(QStringLiteral("KorvexParameter.cfg"), kCatalogue);
  const QString clip = s.folder.path(QStringLiteral("in/a.wav"));
  kxt::writeFile(clip, "not really sound");
  struct Case {
    int type;  // -1: none chosen
    bool withFile;
    const char* message;
  } cases[] = {
      {-1, true, "Select Convert Type."},
      {1, true, "FFMpeg Convert Component Is Not Found"},
      {0, false, ""},  // an empty list: nothing to say
  };
  for (const Case& c : cases) {
    MediaSession session(s.state, s.platform);
    session.readParameterData(QStringLiteral("ALL"));
    if (c.type >= 0) session.chooseType(c.type);
    if (c.withFile) session.add(clip, false);
    const kx::SessionStart start = session.start();
    EXPECT_FALSE(start.started) << c.message;
    EXPECT_EQ(start.message, QString::fromUtf8(c.message));
    EXPECT_FALSE(session.running());
  }
  // A type that names no extension takes no file.
  MediaSession session(s.state, s.platform);
  session.readParameterData(QStringLiteral("ALL"));
  session.chooseType(2);
  EXPECT_EQ(session.whyNoFilesTaken(), QStringLiteral("Selected the item Input_Format Error"));
}
