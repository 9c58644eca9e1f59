#include "pdf/PageMover.h"

#include <QDir>
#include <QFileInfo>

#include <cerrno>
#include <cstring>

#include "pdf/PdfRules.h"
#include "util/platform/FileMove.h"

namespace kx {

PageMoveResult MoveTheFile(const QString& sSouPath, const QString& sTagPath, const QString& sFileName,
                           const std::function<bool()>& withPdfName, const std::function<void(int, int)>& progress) {
  PageMoveResult r;
  r.folder = freeOutputFolder(sTagPath);
  const QFileInfoList files = QDir(sSouPath).entryInfoList(QDir::Files | QDir::Hidden, QDir::Name);
  r.total = int(files.size());
  errno = 0;
  if (!QDir().mkpath(r.folder)) {
    r.error = r.folder + QStringLiteral("\n") + QString::fromLocal8Bit(std::strerror(errno ? errno : EACCES));
    return r;
  }
  const QString folder = r.folder.endsWith(QLatin1Char('/')) ? r.folder : r.folder + QLatin1Char('/');
  int k = 0;
  for (const QFileInfo& file : files) {
    ++k;
    const QString target = folder + pageFileName(file.fileName(), withPdfName(), sFileName);
    QString error;
    if (moveFileNoReplace(file.absoluteFilePath(), target, &error))
      ++r.moved;
    else if (r.error.isEmpty())
      r.error = error;
    progress(k, r.total);
  }
  return r;
}

}  // namespace kx
