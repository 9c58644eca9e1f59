#include "pdf/PdfRun.h"

#include <QDir>
#include <QFileInfo>
#include <QThread>

#include "util/FileUtils.h"

namespace kx {

PdfRun::PdfRun(const QString& strCurrentPath, const PdfRenderSettings& render, PdfOutputChoice choice,
               PageReader& counter)
    : work_(pdfWorkPaths(strCurrentPath)), render_(render), choice_(std::move(choice)), counter_(counter) {}

PdfRun::~PdfRun() = default;

bool PdfRun::lockWorkFolder(QString* error) {
  locked_ = lock_.lock(work_.workFolder, error);
  return locked_ != FolderLock::Result::Failed;
}

std::unique_ptr<RunJob> PdfRun::jobFor(const RunItem& item, int position, int count) {
  auto job = std::make_unique<PdfJob>(item.path, position, count, render_, choice_, counter_, work_,
                                      locked_ == FolderLock::Result::HeldByOther);
  Q_EMIT jobMade(job.get());
  return job;
}

void PdfRun::runEnds(bool endedEarly) {
  // The folder of another copy of Korvex is never touched, and a run that was stopped leaves
  // the copy to the program that holds it.
  if (locked_ == FolderLock::Result::Locked && !endedEarly) DelDirAll(work_.workFolder);
  lock_.unlock();
}

void PdfRun::abort() {
  if (!lock_.locked()) return;
  // The renderer may take a moment to let go of a page file it was writing.
  for (int attempt = 0; attempt < 20 && QFileInfo::exists(work_.workFolder); ++attempt) {
    QDir(work_.workFolder).removeRecursively();
    if (QFileInfo::exists(work_.workFolder)) QThread::msleep(25);
  }
  lock_.unlock();
}

}  // namespace kx
