// A copy of Korvex in the middle of a run, as far as its state file goes, until it is killed:
//   state_slot_child STATE_FOLDER PARTIAL_FILE PARTIAL_FOLDER WORK_FOLDER
// Takes its slot, records the three leftovers (a media output under its partial name, a PDF's
// page folder while its pages move in, the PDF run's working folder, held locked as a PDF run
// holds it) before it makes them, with a media list whose second row is running, and prints
// "recorded" once all of it is on disk.
#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <unistd.h>
#include <cstdio>

#include "config/ListStateStore.h"
#include "platform/FolderLock.h"

int main(int argc, char** argv) {
  if (argc != 5) return 1;
  QCoreApplication app(argc, argv);
  const QString partialFile = QString::fromLocal8Bit(argv[2]);
  const QString partialFolder = QString::fromLocal8Bit(argv[3]);
  const QString workFolder = QString::fromLocal8Bit(argv[4]);
  kx::ListStateStore store(QString::fromLocal8Bit(argv[1]));
  if (!store.open(true).ok) return 2;
  store.setListSource([] {
    kx::ListState s;
    s.media.typeId = QStringLiteral("3");
    s.media.rows = {{1, QStringLiteral("/in/a.wav"), kx::RowState::Finished, {}},
                    {2, QStringLiteral("/in/b.wav"), kx::RowState::Running, {}},
                    {3, QStringLiteral("/in/c.wav"), kx::RowState::Waiting, {}}};
    return s;
  });
  store.listsChanged();
  if (!store.flush().ok) return 3;
  kx::FolderLock work;
  if (!store.recordLeftover(kx::LeftoverKind::WorkFolder, workFolder).ok ||
      work.lock(workFolder, nullptr) != kx::FolderLock::Result::Locked)
    return 4;
  QFile(workFolder + QStringLiteral("/PDFToImageTmp.pdf")).open(QIODevice::WriteOnly);
  if (!store.recordLeftover(kx::LeftoverKind::PartialFile, partialFile).ok) return 5;
  QFile part(partialFile);
  if (!part.open(QIODevice::WriteOnly) || part.write("partial") != 7) return 6;
  part.flush();
  if (!store.recordLeftover(kx::LeftoverKind::PartialFolder, partialFolder).ok || !QDir().mkpath(partialFolder))
    return 7;
  QFile(partialFolder + QStringLiteral("/001.png")).open(QIODevice::WriteOnly);
  std::printf("recorded %s\n", qPrintable(store.filePath()));
  std::fflush(stdout);
  for (;;) ::pause();
}
