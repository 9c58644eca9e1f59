#include <gtest/gtest.h>

#include <QDir>

#include "pdf/PdfSession.h"
#include "support/PdfInfoReader.h"
#include "support/SessionFolder.h"

using kx::PdfChoice;
using kx::PdfSession;

// A PDF list from its drop to its page images, with no window: pages counted beside the
// session's thread, the choice kept and handed back as a list is.
TEST(PdfSession, RendersAListWithoutAWindow) {
  kxt::SessionFolder s;
  kxt::PdfInfoReader reader;
  PdfSession session(s.state, s.platform, reader);
  session.renderProcesses = 2;
  EXPECT_EQ(session.start().message, QStringLiteral("Please Add files (Drag & Drop Files Or Folder)"));

  const QString pdf = s.folder.path(QStringLiteral("docs/Report.pdf"));
  ASSERT_TRUE(kxt::makePdf(pdf, 3));
  kxt::writeFile(s.folder.path(QStringLiteral("docs/notes.txt")), "x");
  const kx::OfferedFiles offer = session.takeFiles({QFile::encodeName(s.folder.root() + QStringLiteral("docs"))});
  EXPECT_EQ(offer.taken, QStringList({pdf}));
  ASSERT_TRUE(kxt::waitUntil([&] { return session.list().at(0).units == 3; }, 30000));
  EXPECT_EQ(session.totalsText(), QStringLiteral("Waiting: 1 file, 3 pages"));

  // "User Path" with nothing typed: the user is taken to the folder, and nothing starts.
  PdfChoice choice;
  choice.besidePdf = false;
  session.setChoice(choice);
  EXPECT_TRUE(session.start().userFolderNeeded);
  EXPECT_FALSE(session.running());

  choice.type = kx::PdfImageType::Jpeg;
  choice.dpi = 72;
  choice.withPdfName = true;
  choice.userFolder = QStringLiteral("out");  // under the home folder
  session.setChoice(choice);
  QStringList totals, messages;
  bool ended = false;
  QObject::connect(&session, &PdfSession::totalLabel, [&](const QString& t) { totals << t; });
  QObject::connect(&session, &PdfSession::message, [&](const QString& t) { messages << t; });
  QObject::connect(&session, &PdfSession::runEnded, [&] { ended = true; });
  ASSERT_TRUE(session.start().started);
  ASSERT_TRUE(kxt::waitUntil([&] { return ended; }, 120000));

  EXPECT_EQ(kx::rowStateText(session.list().at(0).state), QStringLiteral("Finished"));
  EXPECT_EQ(QDir(s.platform.home + QStringLiteral("/out/Report")).entryList(QDir::Files, QDir::Name),
            QStringList({"Report-001.jpg", "Report-002.jpg", "Report-003.jpg"}));
  EXPECT_EQ(totals.value(totals.size() - 1), QStringLiteral("PDF Convert Over. 1 finished, 0 failed"));
  EXPECT_TRUE(messages.isEmpty());

  // The kept list brings the same choice back to another session.
  PdfSession restored(s.state, s.platform, reader);
  restored.restoreList(session.savedList());
  const PdfChoice back = restored.choice();
  EXPECT_EQ(back.type, kx::PdfImageType::Jpeg);
  EXPECT_EQ(back.dpi, 72);
  EXPECT_TRUE(back.withPdfName);
  EXPECT_FALSE(back.besidePdf);
  EXPECT_EQ(back.userFolder, QStringLiteral("out"));
  EXPECT_EQ(restored.list().count(), 1);
}
