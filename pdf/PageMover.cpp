#include "pdf/PageMover.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <cerrno>
#include <cstring>

#include "pdf/PdfRules.h"
#include "platform/FileMove.h"
#include "platform/FileSystem.h"
#include "run/FailureReason.h"

namespace kx {

namespace {

QString reason(const QString& path, int err) {
  return path + QStringLiteral("\n") + QString::fromLocal8Bit(std::strerror(err));
}

// Creates the partial folder of the first free output folder for wanted; its final name in
// *folder, or the path and the system's reason in *error.
bool makePartialFolder(const QString& wanted, QString* folder, QString* partial, QString* error) {
  const QString parent = QFileInfo(wanted).absolutePath();
  errno = 0;
  if (!QDir().mkpath(parent)) {
    *error = reason(wanted, errno ? errno : EACCES);
    return false;
  }
  *folder = freeOutputFolder(wanted);
  // A partial folder by that name (a run killed on the way) stays as it is: the next name.
  for (int attempt = 0; attempt < 1000; ++attempt) {
    *partial = partialOutputFolder(*folder, attempt);
    const int made = makeFolder(*partial);
    if (made == 0) return true;
    if (made != EEXIST) {
      *error = reason(*partial, made);
      return false;
    }
  }
  *error = reason(*partial, EEXIST);
  return false;
}

// Takes back what a failed move put into the partial folder: only our own pages, so the
// folder goes only when nothing else has come into it.
void removePartial(const QString& partial, const QStringList& placed) {
  for (const QString& page : placed) QFile::remove(page);
  QDir().rmdir(partial);
}

}  // namespace

PageMoveResult MoveTheFile(const QString& sSouPath, const QString& sTagPath, const QString& sFileName,
                           const std::function<bool()>& withPdfName, const std::function<void(int, int)>& progress,
                           MoveGate* gate) {
  PageMoveResult r;
  const QFileInfoList files = QDir(sSouPath).entryInfoList(QDir::Files | QDir::Hidden, QDir::Name);
  r.total = int(files.size());
  QString folder;
  QString partial;
  if (!makePartialFolder(sTagPath, &folder, &partial, &r.error)) return r;
  QStringList placed;
  int k = 0;
  for (const QFileInfo& file : files) {
    if (gate && gate->stopped()) break;
    ++k;
    const QString target = partial + QLatin1Char('/') + pageFileName(file.fileName(), withPdfName(), sFileName);
    if (!moveFileNoReplace(file.absoluteFilePath(), target, &r.error)) break;
    placed << target;
    ++r.moved;
    progress(k, r.total);
  }
  // The final name, once every page is in: a name taken meanwhile moves on to the next free one.
  for (int attempt = 0; r.error.isEmpty() && !(gate && gate->stopped()) && attempt < 100; ++attempt) {
    int err = 0;
    if (renameNoReplace(partial, folder, &r.error, &err)) {
      if (!gate || gate->complete()) {
        r.folder = folder;
        return r;
      }
      // Stopped just before the end: the folder goes as a partial one would.
      partial = folder;
      for (QString& page : placed) page = folder + page.mid(page.lastIndexOf(QLatin1Char('/')));
      break;
    }
    if (err != EEXIST) break;
    r.error.clear();
    folder = freeOutputFolder(sTagPath);
  }
  if (r.error.isEmpty() && !(gate && gate->stopped())) r.error = reason(folder, EEXIST);
  if (causeOfLine(r.error) == FailureCause::DiskFull) r.freeBytes = freeSpaceAt(QFileInfo(partial).absolutePath());
  removePartial(partial, placed);
  r.moved = 0;
  return r;
}

}  // namespace kx
