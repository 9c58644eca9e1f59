#include <gtest/gtest.h>

#include <QDir>

#include "packaging/MediumInfo.h"
#include "packaging/PackagingSession.h"
#include "support/SessionFolder.h"

using kx::PackagingSession;

// A packaging run from the offered files to the tool's calls, with no window: the medium is
// recognised by the checks, the tool found on it, and each line of the input list handed over.
TEST(PackagingSession, PackagesTheInputListWithoutAWindow) {
  kxt::SessionFolder s;
  const QString stick = s.platform.addDrive(s.folder.root() + QStringLiteral("media/STICK"));
  const QString records = s.folder.root() + QStringLiteral("records");
  QDir().mkpath(records);
  kxt::writeTestMedium(stick, kx::xorKeyFilePath(s.folder.configDir()));
  kxt::writeRecordingTool(stick + QStringLiteral("tools/Scramble"), records);

  PackagingSession session(s.state, s.platform);
  kx::PackagingSettings settings;
  settings.nameExtensions = {QStringLiteral(".mp4"), QStringLiteral(".pdf")};
  settings.bodyExtensions = {QStringLiteral(".mp4")};
  session.applySettings(settings);

  // What the list takes, what it refuses with a word, and the tool's own outputs it passes over.
  const QString clip = s.folder.path(QStringLiteral("in/clip.mp4"));
  const QString doc = s.folder.path(QStringLiteral("in/doc.pdf"));
  const QStringList offered{clip, s.folder.path(QStringLiteral("in/notes.txt")),
                            s.folder.path(QStringLiteral("in/.-clip.mp4")), doc};
  for (const QString& f : offered) kxt::writeFile(f, "data");
  QStringList lines, refusals;
  for (const PackagingSession::Offer& o : session.offerDropped(offered)) {
    if (!o.line.isEmpty()) lines << o.line;
    if (!o.refusal.isEmpty()) refusals << o.refusal;
  }
  EXPECT_EQ(lines, QStringList({clip, doc}));
  ASSERT_EQ(refusals.size(), 1);
  EXPECT_TRUE(refusals[0].startsWith(QStringLiteral("notes.txt"))) << refusals[0].toStdString();
  session.setInputLines(lines);

  kx::PackagingForm form;
  form.output = kx::PackagingOutput::MediumContent;
  form.inputText = lines.join(QStringLiteral("\r\n"));
  const kx::PackagingStartCheck check = session.check(form);
  ASSERT_EQ(check.stop, kx::PackagingStartCheck::Stop::None) << check.message.toStdString();
  ASSERT_TRUE(check.recognition && check.recognition->recognised());
  EXPECT_EQ(session.FScramble, stick + QStringLiteral("tools/Scramble"));

  QList<QStringList> left;
  QStringList log;
  QObject::connect(&session, &PackagingSession::runEnded, [&](const QStringList& l) { left << l; });
  QObject::connect(&session.engine(), &kx::RunEngine::fileEnded,
                   [&](quint64, const kx::JobEnd& end) { log << end.logLine; });
  ASSERT_TRUE(session.start(form).started);
  ASSERT_TRUE(kxt::waitUntil([&] { return !left.isEmpty(); }, 30000));

  EXPECT_EQ(left, QList<QStringList>({{}}));  // a run to its end leaves nothing to do again
  const QList<QStringList> calls = kxt::recordedCalls(records);
  ASSERT_EQ(calls.size(), 2);
  EXPECT_EQ(calls[0].last(), clip);
  EXPECT_EQ(calls[1].last(), doc);
  EXPECT_TRUE(calls[0].contains(QStringLiteral("-folder=") + stick + QStringLiteral("Content")));
  EXPECT_EQ(log, QStringList({"[Converted] clip.mp4", "[Converted] doc.pdf"}));
}
