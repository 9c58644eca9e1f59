#include "pdf/PdfSession.h"

#include <QThread>

#include <algorithm>
#include <functional>
#include <utility>

#include "config/GlobalInfo.h"
#include "config/KorvexState.h"
#include "config/SettingsFile.h"
#include "pdf/PdfRun.h"
#include "platform/Platform.h"
#include "run/FailureReason.h"
#include "run/ListTotals.h"
#include "run/RunProgress.h"
#include "util/TextRules.h"
#include "util/UserFolder.h"

namespace kx {

PdfSession::PdfSession(KorvexState& state, const Platform& platform, PageReader& reader, QObject* parent)
    : QObject(parent),
      st_(state),
      platform_(platform),
      reader_(reader),
      engine_(std::chrono::milliseconds(1000)),
      timeLeft_(engine_, [this] { return st_.GlobalInf ? st_.GlobalInf->GetCV_TimeLeft() : QString(); }) {
  renderProcesses = QThread::idealThreadCount();
  // The PDF list's own captions until the language file gives its own.
  for (const auto& [column, caption] : {std::pair{WorkList::Number, "ID"}, {WorkList::FileName, "FileName"}})
    engine_.list().setHeaderData(column, Qt::Horizontal, QString::fromLatin1(caption));
  engine_.list().setDetailColumns({QStringLiteral("Pages")});
  connect(&engine_, &RunEngine::fileEnded, this, [this](quint64, const JobEnd& end) {
    // The working copy is held: the run ends here and says why once it has ended.
    if (end.endsRun) stopReason_ = end.reason;
  });
  connect(&engine_, &RunEngine::fileStarted, this, &PdfSession::showRunShare);
  connect(&engine_, &RunEngine::fileEnded, this, &PdfSession::showRunShare);
  connect(&engine_, &RunEngine::fileProgress, this, &PdfSession::showRunShare);
  connect(&engine_, &RunEngine::runEnded, this, &PdfSession::onRunEnded);
  connect(&timeLeft_, &TimeLeftTicker::text, this, &PdfSession::timeLeft);
  // One PDF per turn: a drop of many never holds the window for long.
  countTimer_.setSingleShot(true);
  countTimer_.setInterval(0);
  connect(&countTimer_, &QTimer::timeout, this, &PdfSession::countNextPdf);
  connect(&engine_.list(), &WorkList::itemsChanged, this, &PdfSession::totalsChanged);
}

PdfSession::~PdfSession() {
  if (countThread_) countThread_->wait();
}

void PdfSession::setChoice(const PdfChoice& choice) {
  choice_ = choice;
  withPdfName_->store(choice.withPdfName);
}

QString PdfSession::userFolderOnChoosing(const QString& typed) const {
  return trimText(typed).isEmpty() ? st_.strCurrentPath + QStringLiteral("MyContent") : typed;
}

quint64 PdfSession::add(const QString& path) {
  const quint64 id = engine_.add(path);
  toCount_.push_back(id);
  countTimer_.start();
  return id;
}

OfferedFiles PdfSession::takeFiles(const QList<QByteArray>& paths) {
  const OfferedFiles offer = sortOffer(paths, acceptedAsPdf);
  for (const QString& file : offer.taken) add(file);
  return offer;
}

void PdfSession::removeAt(int index) {
  if (index >= 0 && index < engine_.count()) engine_.removeAt(index);
}

void PdfSession::removeRows(const QList<int>& indexes) {
  QList<int> last = indexes;
  // From the bottom, so the indexes still to go keep their rows.
  std::sort(last.begin(), last.end(), std::greater<int>());
  for (const int index : last) removeAt(index);
}

void PdfSession::clear() {
  if (engine_.count() == 0) return;
  engine_.clear();
  Q_EMIT totalLabel(QString());
  Q_EMIT pageLabel(QString());
}

void PdfSession::countNextPdf() {
  if (countThread_) return;
  while (!toCount_.empty()) {
    const quint64 id = toCount_.front();
    toCount_.pop_front();
    const int index = engine_.indexOf(id);
    if (index < 0) continue;  // it left the list meanwhile
    // Counted beside the window: a PDF of a thousand pages, or one on a slow share, takes long.
    auto counted = std::make_shared<PageReader::Count>();
    countThread_.reset(QThread::create(
        [reader = &reader_, path = engine_.at(index).path, counted] { *counted = reader->count(path); }));
    connect(countThread_.get(), &QThread::finished, this, [this, id, counted] {
      countThread_->wait();
      countThread_.reset();
      takeCount(id, *counted);
      if (!toCount_.empty()) countTimer_.start();
    });
    countThread_->start();
    return;
  }
}

void PdfSession::takeCount(quint64 id, const PageReader::Count& c) {
  const int index = engine_.indexOf(id);
  if (index < 0) return;  // it left the list meanwhile
  if (c.error.isEmpty()) {
    // A PDF already begun has the count its run read.
    const bool waiting = engine_.at(index).state == RowState::Waiting;
    engine_.setDetails(id, {QString::number(c.pages)}, waiting ? c.pages : -1);
  } else {
    // Said at once; the row stays waiting, and its run has the last word. A cause the reader
    // named has the user's own sentence, which says what the reader's words would.
    const QString detail = c.cause == FailureCause::Unknown ? c.error : QString();
    engine_.setWaitingReason(
        id, failureText({c.cause, detail, {}}, st_.GlobalInf ? causeTexts(*st_.GlobalInf) : CauseTexts{}));
  }
}

QString PdfSession::totalsText() const {
  const ListTotals totals = waitingTotals(engine_.list());
  const QString words =
      totalsWords(st_.GlobalInf.get(), totals.files, &TGlobalInfo::GetCV_Lbl_OnePdf, &TGlobalInfo::GetCV_Lbl_TotalPdf,
                  QStringLiteral("Waiting: %1 file, %2 pages"), QStringLiteral("Waiting: %1 files, %2 pages"));
  return kx::totalsText(totals, words, QString::number(qint64(totals.units)));
}

SavedPdfList PdfSession::savedList() const {
  SavedPdfList list;
  list.rows = savedRows(engine_.list());
  list.imageType = choice_.type == PdfImageType::Jpeg ? QStringLiteral("jpeg") : QStringLiteral("png");
  list.dpi = choice_.dpi;
  list.withPdfName = choice_.withPdfName;
  list.besidePdf = choice_.besidePdf;
  list.userFolder = choice_.userFolder;
  return list;
}

void PdfSession::restoreList(const SavedPdfList& list) {
  PdfChoice c;
  c.type = list.imageType == QLatin1String("jpeg") ? PdfImageType::Jpeg : PdfImageType::Png;
  // A resolution the list does not offer is the usual one.
  c.dpi = list.dpi == 600 || list.dpi == 150 || list.dpi == 72 || list.dpi == 0 ? list.dpi : 300;
  c.withPdfName = list.withPdfName;
  c.besidePdf = list.besidePdf;
  c.userFolder = list.besidePdf ? QString() : list.userFolder;
  setChoice(c);
  const int first = engine_.count();
  addRestoredRows(engine_, list.rows);
  // PDFs still to render have their pages counted as added ones do.
  for (int i = first; i < engine_.count(); ++i)
    if (engine_.at(i).state == RowState::Waiting) toCount_.push_back(engine_.at(i).id);
  if (!toCount_.empty()) countTimer_.start();
}

QString PdfSession::outputUserFolder(const QString& userFolderAtStart) const {
  if (choice_.besidePdf) return {};
  // A run started with "Same Directory" has no user folder of its own: the folder typed now
  // counts, and beside the PDF when it is blank.
  if (!userFolderAtStart.isEmpty()) return userFolderAtStart;
  return resolveUserFolder(choice_.userFolder, platform_.homeDir());
}

SessionStart PdfSession::start() {
  SessionStart r;
  if (engine_.running()) return r;
  const QString tool = findPdfTool(st_.configDir());
  if (tool.isEmpty()) {
    r.message = textOr(st_.GlobalInf.get(), &TGlobalInfo::GetCV_Msg_NoPdfTool,
                       QStringLiteral("PDF Convert Component Is Not Found"));
    return r;
  }
  if (engine_.count() == 0) {
    r.message = textOr(st_.GlobalInf.get(), &TGlobalInfo::GetCV_Msg_AddFiles,
                       QStringLiteral("Please Add files (Drag & Drop Files Or Folder)"));
    return r;
  }
  if (engine_.waiting() == 0) {
    r.message = nothingWaitingMessage(st_.GlobalInf.get());
    return r;
  }
  QString userFolder;
  if (!choice_.besidePdf) {
    userFolder = resolveUserFolder(choice_.userFolder, platform_.homeDir());
    if (userFolder.isEmpty()) {
      r.userFolderNeeded = true;
      return r;
    }
  }
  // Type and resolution are fixed for the whole run.
  PdfRenderSettings render;
  render.tool = tool;
  render.processes = renderProcesses;
  if (st_.GlobalInf) {
    render.why = causeTexts(*st_.GlobalInf);
    render.pageWords = st_.GlobalInf->GetCV_Lbl_PageCount();
    render.processingWords = st_.GlobalInf->GetCV_Lbl_Processing();
  }
  render.leftovers = st_.leftovers;
  render.type = choice_.type;
  render.dpi = choice_.dpi;
  PdfOutputChoice output{[this, userFolder] { return outputUserFolder(userFolder); }, withPdfName_};
  const int pdfsAtOnce =
      filesAtOnce(st_.GlobalInf ? st_.GlobalInf->GetPDF_Files_At_Once() : QString(), QThread::idealThreadCount());
  engine_.setFilesAtOnce(pdfsAtOnce);
  auto run = std::make_unique<PdfRun>(st_.strCurrentPath, render, output, reader_, pdfsAtOnce);
  if (!run->lockWorkFolder(&r.message)) return r;
  connect(run.get(), &PdfRun::jobMade, this, [this](PdfJob* job) {
    // Side by side, the labels show the whole run rather than each PDF's in turn.
    if (engine_.filesAtOnce() > 1) return;
    connect(job, &PdfJob::totalLabel, this, &PdfSession::totalLabel);
    connect(job, &PdfJob::pageLabel, this, &PdfSession::pageLabel);
  });
  Q_EMIT runStarted();
  timeLeft_.start();
  engine_.list().setShowPercent(pdfsAtOnce > 1);
  engine_.start(std::move(run));
  r.started = true;
  return r;
}

bool PdfSession::workFolderHeldByOther() const { return kx::workFolderHeldByOther(st_.strCurrentPath); }

void PdfSession::showRunShare() {
  if (engine_.filesAtOnce() <= 1 || !engine_.running()) return;
  const RunShare share = engine_.share();
  const int ended = engine_.finishedCount() + engine_.failedCount();
  const int files = ended + int(engine_.runningIds().size()) + share.waiting;
  Q_EMIT totalLabel(QStringLiteral("[ ") + QString::number(ended) + QStringLiteral(" / ") + QString::number(files) +
                    QStringLiteral(" ] ") + QString::number(int(share.share * 100)) + QLatin1Char('%'));
  const RunUnits pages = runUnits(engine_.clock());
  Q_EMIT pageLabel(
      pageCountText(pages.done, pages.all, st_.GlobalInf ? st_.GlobalInf->GetCV_Lbl_PageCount() : QString()));
}

void PdfSession::tell(const QString& text) {
  // A message box waits for the user; the run's signal that brought it does not.
  QTimer::singleShot(0, this, [this, text] { Q_EMIT message(text); });
}

void PdfSession::onRunEnded(bool endedEarly) {
  timeLeft_.stop();
  Q_EMIT runEnded();
  if (engine_.stopped()) {
    Q_EMIT totalLabel(QString());
    Q_EMIT pageLabel(QString());
    return;
  }
  if (!stopReason_.isEmpty()) tell(std::exchange(stopReason_, QString()));
  if (endedEarly) return;
  Q_EMIT totalLabel(textOr(st_.GlobalInf.get(), &TGlobalInfo::GetCV_Lbl_PdfOver, QStringLiteral("PDF Convert Over.")) +
                    QLatin1Char(' ') + runSummary(st_.GlobalInf.get(), engine_.finishedCount(), engine_.failedCount()));
  Q_EMIT pageLabel(QString());
}

}  // namespace kx
