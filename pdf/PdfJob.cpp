#include "pdf/PdfJob.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <cerrno>
#include <cstring>

#include "pdf/PageReader.h"
#include "platform/FileMove.h"
#include "run/RunProgress.h"
#include "util/FileNames.h"
#include "util/FileUtils.h"
#include "util/TextRules.h"

namespace kx {

namespace {

Failure systemFailure(const QString& path) {
  const int error = errno ? errno : EIO;
  return {causeOfError(error), path + QLatin1Char('\n') + QString::fromLocal8Bit(std::strerror(error)),
          QFileInfo(path).absolutePath()};
}

// A failure in the working folder, where a write error of a tool most often means a full disk.
Failure workFailure(Failure failure, const QString& folder, bool writeFailed) {
  failure.folder = folder;
  if (failure.cause == FailureCause::Unknown && writeFailed && diskLooksFull(folder))
    failure.cause = FailureCause::DiskFull;
  return failure;
}

}  // namespace

PdfJob::PdfJob(const QString& pdf, int position, int count, const PdfRenderSettings& render, PdfOutputChoice choice,
               PageReader& counter, const PdfWorkPaths& work, bool workHeld, QObject* parent)
    : RunJob(parent),
      pdf_(QFileInfo(pdf).absoluteFilePath()),
      position_(position),
      count_(count),
      render_(render),
      choice_(std::move(choice)),
      counter_(counter),
      work_(work),
      workHeld_(workHeld) {
  pageTimer_.setInterval(100);
  connect(&pageTimer_, &QTimer::timeout, this, &PdfJob::countPages);
  settle_.setSingleShot(true);
  // Precise, as the run's pauses: a default timer may end a second up to a twentieth late.
  settle_.setTimerType(Qt::PreciseTimer);
}

PdfJob::~PdfJob() {
  // Let go while its renderers still end (the program closes): its working files go all the same.
  if (leaving()) finishAbort();
  // A thread still at work (the window closed) is let finish: it only touches files.
  if (worker_) worker_->wait();
}

void PdfJob::beside(std::function<void()> work, std::function<void()> then) {
  worker_.reset(QThread::create(std::move(work)));
  // Queued to this object's thread: the end comes here once the work is done.
  connect(worker_.get(), &QThread::finished, this, [this, then = std::move(then)] {
    if (!worker_) return;
    worker_->wait();
    worker_.reset();
    if (!done_) then();
    leaveWhenQuiet();
  });
  worker_->start();
}

void PdfJob::start() {
  // Another copy of Korvex works in the folder, or a program still holds the last copy.
  // Side by side, a copy left in the working folder itself by an earlier run counts as well.
  const QString sharedCopy = work_.workFolder + QLatin1Char('/') + QFileInfo(work_.copy).fileName();
  if (workHeld_ || IsFileInUse(work_.copy) || (!work_.ownFolder.isEmpty() && IsFileInUse(sharedCopy))) {
    done_ = true;
    finishSoon({false, QStringLiteral("PDFToImageTmp.pdf is InUsing!"), {}, true});
    return;
  }
  if (!work_.ownFolder.isEmpty()) {
    errno = 0;
    if (!QDir().mkpath(work_.ownFolder)) return fail(systemFailure(work_.ownFolder));
  }
  QFile oldCopy(work_.copy);
  if (oldCopy.exists() && !oldCopy.remove())
    return fail(plainFailure(work_.copy + QLatin1Char('\n') + oldCopy.errorString()));
  auto copied = std::make_shared<bool>(false);
  auto error = std::make_shared<QString>();
  beside([pdf = pdf_, copy = work_.copy, copied, error] { *copied = copyFileNoReplace(pdf, copy, error.get()); },
         [this, copied, error] { afterCopy(*copied, *error); });
}

void PdfJob::afterCopy(bool copied, const QString& error) {
  // A PDF that cannot be read says so in the system's words; the working folder's trouble has
  // a cause.
  if (!copied)
    return fail(error.startsWith(pdf_) ? plainFailure(error)
                                       : Failure{causeOfLine(error), error, QFileInfo(work_.copy).absolutePath()});
  if (QFileInfo::exists(work_.pageFolder)) DelDirAll(work_.pageFolder);
  errno = 0;
  if (!QDir().mkpath(work_.pageFolder)) return fail(systemFailure(work_.pageFolder));
  // Counted beside the window: a long PDF takes its time.
  auto pages = std::make_shared<PageReader::Count>();
  beside([reader = &counter_, copy = work_.copy, pages] { *pages = reader->count(copy); },
         [this, pages] { afterCount(*pages); });
}

void PdfJob::afterCount(const PageReader::Count& pages) {
  // A PDF the counter cannot open (damaged, protected by a password) is passed over.
  if (!pages.error.isEmpty()) {
    // The sentence of a known cause says what the counter's words would.
    return fail(pages.cause == FailureCause::Unknown ? plainFailure(pdf_ + QLatin1Char('\n') + pages.error)
                                                     : Failure{pages.cause, pdf_, {}});
  }
  if (pages.pages <= 0) return fail(plainFailure(pdf_ + QStringLiteral("\nNo pages")));
  pageCount_ = pages.pages;
  Q_EMIT sized(pageCount_);
  Q_EMIT totalLabel(totalProgressText(position_, count_, pdf_));
  pageTimer_.start();
  askRenderers();
}

void PdfJob::askRenderers() {
  const int wanted = renderProcessCount(render_.processes, pageCount_);
  if (!render_.budget) return startRenderers(wanted);
  // Granted at once, or later when renderers are given back: the PDF waits its turn meanwhile.
  budgetTicket_ = kAsking;
  const quint64 ticket = render_.budget->ask(wanted, [this](int granted) {
    budgetTicket_ = 0;
    if (std::exchange(waitingForRenderers_, false)) Q_EMIT holding(false);
    startRenderers(granted);
  });
  if (budgetTicket_ == 0) return;
  budgetTicket_ = ticket;
  waitingForRenderers_ = true;
  Q_EMIT holding(true);
}

void PdfJob::startRenderers(int processes) {
  // Page ranges render side by side, one renderer per core granted, into the same page folder.
  const QList<QStringList> lists =
      renderArgumentLists(render_.type, render_.dpi, work_.copy, work_.outputRoot, pageCount_, processes);
  errors_.assign(size_t(lists.size()), {});
  exitCodes_.assign(size_t(lists.size()), -1);
  renderersLeft_ = size_t(lists.size());
  for (qsizetype i = 0; i < lists.size(); ++i) {
    const size_t index = size_t(i);
    auto tool = std::make_unique<ToolProcess>();
    connect(tool.get(), &ToolProcess::output, this, [this, index](const QByteArray& bytes) {
      errors_[index].add(bytes);
      // The room left as the write fails, before any renderer's pages are taken back.
      if (errors_[index].writeFailed() && freeAtWriteError_ < 0) freeAtWriteError_ = freeSpaceAt(work_.pageFolder);
    });
    connect(tool.get(), &ToolProcess::finished, this, [this, index](int code) { onRendererFinished(index, code); });
    renderers_.push_back(std::move(tool));
  }
  for (qsizetype i = 0; i < lists.size(); ++i)
    renderers_[size_t(i)]->start(render_.tool, lists[i], ToolProcess::Capture::ErrorOutput);
}

void PdfJob::onRendererFinished(size_t index, int exitCode) {
  // Its core is free for the next range, of this PDF or another.
  if (render_.budget) render_.budget->giveBack(1);
  exitCodes_[index] = exitCode;
  if (--renderersLeft_ == 0 && !done_) afterRender();
}

void PdfJob::countPages() {
  if (!QFileInfo(work_.pageFolder).isDir()) return;
  int pages = 0;
  for (QDirIterator it(work_.pageFolder, QDir::Files | QDir::Hidden); it.hasNext(); it.next()) ++pages;
  Q_EMIT pageLabel(pageCountText(pages, pageCount_, render_.pageWords));
  Q_EMIT progress(pageFraction(pages, pageCount_));
}

void PdfJob::afterRender() {
  // A renderer may exit with 0 after it failed to write a page: its error output counts too.
  for (size_t i = 0; i < renderers_.size(); ++i) {
    errors_[i].finish();
    if (exitCodes_[i] == 0 && !errors_[i].writeFailed()) continue;
    if (exitCodes_[i] == -1) return fail(plainFailure(render_.tool + QLatin1Char('\n') + renderers_[i]->startError()));
    Failure failure = errors_[i].failure();
    if (failure.line.isEmpty()) failure.line = QStringLiteral("exit code ") + QString::number(exitCodes_[i]);
    failure = workFailure(failure, work_.pageFolder, errors_[i].writeFailed());
    if (failure.cause == FailureCause::DiskFull && failure.freeBytes < 0) failure.freeBytes = freeAtWriteError_;
    return fail(failure);
  }
  // Every page must be there and whole before any of them is delivered.
  auto problem = std::make_shared<QString>();
  beside(
      [this, folder = work_.pageFolder, pages = pageCount_, problem] {
        *problem = renderedPagesProblem(folder, pages, [this](const QString& path) { return counter_.decodes(path); });
      },
      [this, problem] { afterCheck(*problem); });
}

void PdfJob::afterCheck(const QString& problem) {
  // A page cut off short most often means the working disk filled up.
  if (!problem.isEmpty()) return fail(workFailure(plainFailure(problem), work_.pageFolder, true));
  pageTimer_.stop();
  Q_EMIT pageLabel(pageCountText(pageCount_, pageCount_, render_.pageWords));
  Q_EMIT totalLabel(trimText(render_.processingWords).isEmpty() ? QStringLiteral("Processing...")
                                                                : render_.processingWords);
  const QString base = pdfBaseName(extractFileName(pdf_));
  const QString wanted = wantedOutputFolder(pdf_, choice_.userFolder ? choice_.userFolder() : QString(), base);
  outputParent_ = QFileInfo(wanted).absolutePath();
  // The move makes the first partial name of the first free folder, unless a killed run left
  // one by that name; recorded before it is made, so a kill during the move leaves nothing
  // unknown behind.
  const QString partial = partialOutputFolder(freeOutputFolder(wanted), 0);
  if (!QFileInfo::exists(partial)) {
    partialFolder_ = partial;
    render_.leftovers.recorded(LeftoverKind::PartialFolder, partialFolder_);
  }
  auto moved = std::make_shared<PageMoveResult>();
  gate_ = std::make_shared<MoveGate>();
  beside(
      [this, from = work_.pageFolder, wanted, base, naming = choice_.withPdfName, parent = outputParent_, moved,
       gate = gate_] {
        // The folders above the output that the move makes go again when it fails.
        const QStringList made = missingFolders(parent);
        *moved = MoveTheFile(
            from, wanted, base, [naming] { return naming && naming->load(); },
            [this](int k, int n) {
              const QString text = QString::number(k) + QStringLiteral(" / ") + QString::number(n);
              QMetaObject::invokeMethod(
                  this, [this, text] { Q_EMIT pageLabel(text); }, Qt::QueuedConnection);
            },
            gate.get());
        if (!moved->ok()) removeEmptyMadeFolders(made);
      },
      [this, moved] { afterMove(*moved); });
}

void PdfJob::afterMove(const PageMoveResult& moved) {
  pagesInPlace_ = moved.ok();
  if (pagesInPlace_) madeOutput = moved.folder;
  // The pages stay on show a moment before the next PDF.
  settle_.callOnTimeout(this, [this, moved] {
    Q_EMIT totalLabel(QString());
    // Finished is a promise: every page of the PDF, checked whole above, reached the output
    // folder under its own name.
    if (!moved.ok()) return fail({causeOfLine(moved.error), moved.error, outputParent_, moved.freeBytes});
    Q_EMIT pageLabel(QString());
    end({true, {}, {}, false});
  });
  settle_.start(render_.settleMs);
}

void PdfJob::fail(const Failure& failure) {
  Q_EMIT pageLabel(QString());
  end({false, failureText(failure, render_.why), {}, false});
}

void PdfJob::cleanUp() {
  pageTimer_.stop();
  QFile::remove(work_.copy);
  DelDirAll(work_.pageFolder);
  if (!work_.ownFolder.isEmpty()) DelDirAll(work_.ownFolder);
  // The move has ended: its partial folder was renamed or taken back.
  render_.leftovers.forgotten(std::exchange(partialFolder_, {}));
  // Nothing of the PDF is left in the working folder: the run may remove it.
  hold_.reset();
}

void PdfJob::end(const JobEnd& e) {
  done_ = true;
  cleanUp();
  finishSoon(e);
}

JobEnd PdfJob::abort() {
  done_ = true;
  pageTimer_.stop();
  settle_.stop();
  if (budgetTicket_) render_.budget->cancel(std::exchange(budgetTicket_, 0));
  // Pages that are all whole in their final folder stay the PDF's result; a move still on its
  // way takes its pages back.
  const bool complete = pagesInPlace_ || (worker_ && gate_ && !gate_->stop());
  // The renderers end without the window waiting for them; the working files go once they have.
  for (const auto& tool : renderers_) {
    if (!tool->running()) continue;
    ++endingRenderers_;
    connect(tool.get(), &ToolProcess::gone, this, &PdfJob::onRendererGone);
    tool->terminate();
  }
  if (worker_ || endingRenderers_ > 0)
    setLeaving(true);
  else
    cleanUp();
  if (complete) return {true, {}, {}, false};
  return {false, closedReason(), {}, false};
}

void PdfJob::onRendererGone() {
  if (render_.budget) render_.budget->giveBack(1);
  --endingRenderers_;
  leaveWhenQuiet();
}

void PdfJob::leaveWhenQuiet() {
  if (!leaving() || worker_ || endingRenderers_ > 0) return;
  cleanUp();
  goneNow();
}

void PdfJob::finishAbort() {
  if (worker_) {
    worker_->wait();
    worker_.reset();
  }
  for (const auto& tool : renderers_) tool->waitGone();
  leaveWhenQuiet();
}

}  // namespace kx
