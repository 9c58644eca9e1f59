#include "pdf/PdfTab.h"

#include <QButtonGroup>
#include <QFileInfo>
#include <QGroupBox>
#include <QImage>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QPdfDocument>
#include <QPushButton>
#include <QRadioButton>
#include <QShortcut>
#include <QThread>
#include <QTreeWidget>

#include <cerrno>
#include <cstring>
#include <utility>

#include "config/SettingsFile.h"
#include "pdf/PdfRules.h"
#include "pdf/PdfRun.h"
#include "util/DropRules.h"
#include "util/FileNames.h"
#include "util/ListTotals.h"
#include "util/RunProgress.h"
#include "util/TextRules.h"
#include "util/TimeLeft.h"
#include "util/UserFolder.h"
#include "util/platform/DesktopFiles.h"
#include "util/platform/Platform.h"
#include "widgets/Dialogs.h"
#include "widgets/KorvexState.h"
#include "widgets/ReasonLine.h"
#include "widgets/ReportList.h"
#include "widgets/RowActions.h"
#include "widgets/TextBinding.h"
#include "widgets/Widgets.h"

using kx::place;
using kx::placeCaption;

namespace {
// Why the counter could not open a PDF, in the system's words and as a cause.
kx::PageReader::Count unreadable(QPdfDocument::Error error) {
  switch (error) {
    case QPdfDocument::Error::FileNotFound:
      return {0, QString::fromLocal8Bit(std::strerror(ENOENT))};
    case QPdfDocument::Error::InvalidFileFormat:
      return {0, QStringLiteral("Not a PDF file, or damaged"), kx::FailureCause::DamagedPdf};
    case QPdfDocument::Error::IncorrectPassword:
      return {0, QStringLiteral("Protected by a password"), kx::FailureCause::ProtectedPdf};
    case QPdfDocument::Error::UnsupportedSecurityScheme:
      return {0, QStringLiteral("Protected in a way that cannot be opened"), kx::FailureCause::ProtectedPdf};
    default:
      return {0, QStringLiteral("The page count cannot be read")};
  }
}
}  // namespace

PdfTab::PdfTab(KorvexState& state, const kx::Platform& platform, kx::Dialogs& dialogs, QWidget* parent)
    : QWidget(parent),
      st_(state),
      platform_(platform),
      dialogs_(dialogs),
      engine_(std::chrono::milliseconds(1000)),
      report_(state, platform.desktopSignals(), *this, engine_) {
  renderProcesses = QThread::idealThreadCount();
  connect(&engine_, &kx::RunEngine::reached, this, [this](int index) {
    const QModelIndex row = engine_.list().index(index, 0);
    if (!pdfListView || !row.isValid()) return;
    pdfListView->setCurrentIndex(row);
    pdfListView->scrollTo(row);
  });
  // The PDF list's own captions until the language file gives its own.
  for (const auto& [column, caption] : {std::pair{kx::WorkList::Number, "ID"}, {kx::WorkList::FileName, "FileName"}})
    engine_.list().setHeaderData(column, Qt::Horizontal, QString::fromLatin1(caption));
  connect(&engine_, &kx::RunEngine::fileEnded, this, &PdfTab::onFileEnded);
  connect(&engine_, &kx::RunEngine::fileStarted, this, &PdfTab::showRunShare);
  connect(&engine_, &kx::RunEngine::fileEnded, this, &PdfTab::showRunShare);
  connect(&engine_, &kx::RunEngine::fileProgress, this, &PdfTab::showRunShare);
  connect(&engine_, &kx::RunEngine::runEnded, this, &PdfTab::onRunEnded);
  timeLeftTimer_.setInterval(500);
  connect(&timeLeftTimer_, &QTimer::timeout, this, &PdfTab::showTimeLeft);
  followListForPages();
}

void PdfTab::build() {
  if (built()) return;
  GroupBox1 = place(new QGroupBox(QStringLiteral("Type"), this), 26, 19, 384, 65);
  raPdfPng = place(new QRadioButton(QStringLiteral("Png"), GroupBox1), 24, 28);
  raPdfJpg = place(new QRadioButton(QStringLiteral("Jpeg"), GroupBox1), 150, 28);
  raPdfPng->setChecked(true);

  GroupBox2 = place(new QGroupBox(QStringLiteral("Dpi"), this), 416, 19, 379, 65);
  raPdf600 = place(new QRadioButton(QStringLiteral("600(x8)"), GroupBox2), 16, 28);
  raPdf300 = place(new QRadioButton(QStringLiteral("300(x4)"), GroupBox2), 106, 28);
  raPdf150 = place(new QRadioButton(QStringLiteral("150(x2)"), GroupBox2), 196, 28);
  raPdf72 = place(new QRadioButton(QStringLiteral("75(x1)"), GroupBox2), 286, 28);
  raPdfNone = place(new QRadioButton(QStringLiteral("Default"), GroupBox2), 300, 44);
  raPdfNone->hide();
  raPdf300->setChecked(true);

  // The file name gives up the width of the page count, which is seen without scrolling.
  pdfListView = kx::makeListView(this, &engine_.list(), {100, 470, 120, 60});
  place(pdfListView, 26, 93, 769, 231);
  lblReason = place(new kx::ReasonLine(pdfListView, this), 28, 326, 500, 18);
  lblTotals = place(new QLabel(this), 532, 326, 261, 18);
  lblTotals->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  rowActions_ = new kx::RowActions(
      pdfListView, engine_, [this](const QString& p) { platform_.desktopFiles().open(p); },
      [this](const QString& p) { platform_.desktopFiles().showInFolder(p); });

  GroupBox3 = place(new QGroupBox(this), 26, 352, 769, 117);
  raPdfSameDirectory = place(new QRadioButton(QStringLiteral("Same Directory"), GroupBox3), 16, 16);
  raPdfSameDirectory->setChecked(true);
  raPdfUserPath = place(new QRadioButton(QStringLiteral("User Path"), GroupBox3), 16, 48);
  ediPdfToPngUserPath = place(new QLineEdit(GroupBox3), 130, 46, 420, 21);
  btnPdfBrowse2 = place(new QPushButton(QStringLiteral("+"), GroupBox3), 556, 45, 25, 23);
  GroupBox5 = place(new QGroupBox(QStringLiteral("File Name"), GroupBox3), 596, 8, 160, 100);
  raFileName1 = placeCaption(new QRadioButton(QStringLiteral("001～999"), GroupBox5), 12, 28);
  raFileName1->setChecked(true);
  raFileName2 = placeCaption(new QRadioButton(QStringLiteral("FileName + 001～999"), GroupBox5), 12, 60);
  // A group of their own: Qt counts them into the output folder's choice around them when it
  // picks the one radio button of a choice that Tab stops at, and Tab never reached them.
  auto* naming = new QButtonGroup(GroupBox5);
  naming->addButton(raFileName1);
  naming->addButton(raFileName2);

  btnPdfDelete = place(new QPushButton(QStringLiteral("Delete"), this), 329, 475, 75, 30);
  btnPdfClear = place(new QPushButton(QStringLiteral("Clear"), this), 475, 475, 75, 30);
  btnPdfChange = place(new QPushButton(QStringLiteral("Change"), this), 645, 472, 150, 60);
  btnPdfChange->setFont(kx::pixelFont(21, true));
  lblTotalProgress = place(new QLabel(QStringLiteral("Total Progress"), this), 26, 509, 613, 18);
  lblPageProgress = place(new QLabel(QStringLiteral("Page Progress"), this), 26, 530);
  lblTimeLeft = place(new QLabel(this), 230, 530);
  // Both start empty; the run fills them.
  lblTotalProgress->clear();
  lblPageProgress->clear();

  kx::nameControls({{GroupBox1, "GroupBox1"},
                    {raPdfPng, "raPdfPng"},
                    {raPdfJpg, "raPdfJpg"},
                    {GroupBox2, "GroupBox2"},
                    {raPdf600, "raPdf600"},
                    {raPdf300, "raPdf300"},
                    {raPdf150, "raPdf150"},
                    {raPdf72, "raPdf72"},
                    {raPdfNone, "raPdfNone"},
                    {pdfListView, "pdfListView"},
                    {lblReason, "lblReason"},
                    {lblTotals, "lblTotals"},
                    {GroupBox3, "GroupBox3"},
                    {raPdfSameDirectory, "raPdfSameDirectory"},
                    {raPdfUserPath, "raPdfUserPath"},
                    {ediPdfToPngUserPath, "ediPdfToPngUserPath"},
                    {btnPdfBrowse2, "btnPdfBrowse2"},
                    {GroupBox5, "GroupBox5"},
                    {raFileName1, "raFileName1"},
                    {raFileName2, "raFileName2"},
                    {btnPdfDelete, "btnPdfDelete"},
                    {btnPdfClear, "btnPdfClear"},
                    {btnPdfChange, "btnPdfChange"},
                    {lblTotalProgress, "lblTotalProgress"},
                    {lblPageProgress, "lblPageProgress"},
                    {lblTimeLeft, "lblTimeLeft"}});

  // The Delete key on the list presses the Delete button: nothing while a run has it disabled.
  new QShortcut(QKeySequence(Qt::Key_Delete), pdfListView, btnPdfDelete, &QPushButton::click, Qt::WidgetShortcut);

  kx::nameForScreenReaders(
      {{pdfListView, "PDF files"}, {ediPdfToPngUserPath, "User Path"}, {btnPdfBrowse2, "Choose a folder"}});

  connect(btnPdfChange, &QPushButton::clicked, this, [this] { btnPdfChangeClick(); });
  connect(btnPdfDelete, &QPushButton::clicked, this, [this] { btnPdfDeleteClick(); });
  connect(btnPdfClear, &QPushButton::clicked, this, [this] { btnPdfClearClick(); });
  connect(btnPdfBrowse2, &QPushButton::clicked, this, [this] { btnPdfBrowse2Click(); });
  connect(raPdfSameDirectory, &QRadioButton::toggled, this, [this](bool on) {
    if (on) raPdfSameDirectoryClick();
  });
  connect(raFileName1, &QRadioButton::toggled, this, [this](bool on) { withPdfName_->store(!on); });
  connect(raPdfUserPath, &QRadioButton::toggled, this, [this](bool on) {
    if (on) raPdfUserPathClick();
  });
  showTotals();
}

void PdfTab::applyTexts(const TGlobalInfo& g) {
  why_ = kx::causeTexts(g);
  if (!built()) return;
  rowActions_->applyTexts(g);
  kx::applyTexts(g, {
                        {&TGlobalInfo::GetCV_Tab2_gr1_Title, kx::titleOf(GroupBox1)},
                        {&TGlobalInfo::GetCV_Tab2_ra_Jpeg, kx::choiceOf(raPdfJpg)},
                        {&TGlobalInfo::GetCV_Tab2_ra_Png, kx::choiceOf(raPdfPng)},
                        {&TGlobalInfo::GetCV_Tab2_gr2_Title, kx::titleOf(GroupBox2)},
                        {&TGlobalInfo::GetCV_Tab2_ra_Dpi1, kx::choiceOf(raPdf72)},
                        {&TGlobalInfo::GetCV_Tab2_ra_Dpi2, kx::choiceOf(raPdf150)},
                        {&TGlobalInfo::GetCV_Tab2_ra_Dpi3, kx::choiceOf(raPdf300)},
                        {&TGlobalInfo::GetCV_Tab2_ra_Dpi4, kx::choiceOf(raPdf600)},
                        {&TGlobalInfo::GetCV_Tab2_ra_Default, kx::choiceOf(raPdfNone)},
                        {&TGlobalInfo::GetCV_Tab2_lv1_Col01, kx::columnOf(pdfListView, 0)},
                        {&TGlobalInfo::GetCV_Tab2_lv1_Col02, kx::columnOf(pdfListView, 1)},
                        {&TGlobalInfo::GetCV_Tab2_lv1_Col03, kx::columnOf(pdfListView, 2)},
                        {&TGlobalInfo::GetCV_Tab2_lv1_Col04, kx::columnOf(pdfListView, 3)},
                        {&TGlobalInfo::GetCV_Tab2_ra_Same, kx::choiceOf(raPdfSameDirectory)},
                        {&TGlobalInfo::GetCV_Tab2_ra_UserPath, kx::choiceOf(raPdfUserPath)},
                        {&TGlobalInfo::GetCV_Tab2_btn_Delete, kx::captionOf(btnPdfDelete)},
                        {&TGlobalInfo::GetCV_Tab2_btn_Clear, kx::captionOf(btnPdfClear)},
                        {&TGlobalInfo::GetCV_Tab2_btn_Change, kx::captionOf(btnPdfChange)},
                        {&TGlobalInfo::GetCV_Tab2_gr5_Title, kx::titleOf(GroupBox5)},
                        {&TGlobalInfo::GetCV_Tab2_ra_FileName2, kx::choiceOf(raFileName2)},
                        // The folder's name for a screen reader is its choice's caption.
                        {&TGlobalInfo::GetCV_Tab2_ra_UserPath, kx::accessibleNameOf(ediPdfToPngUserPath)},
                    });
  showTotals();
}

void PdfTab::addPdf(const QString& path) {
  toCount_.push_back(engine_.add(path));
  countTimer_.start();
}

void PdfTab::followListForPages() {
  engine_.list().setDetailColumns({QStringLiteral("Pages")});
  // One PDF per turn: a drop of many never holds the window for long.
  countTimer_.setSingleShot(true);
  countTimer_.setInterval(0);
  connect(&countTimer_, &QTimer::timeout, this, &PdfTab::countNextPdf);
  const kx::WorkList* list = &engine_.list();
  for (auto changed : {&QAbstractItemModel::rowsInserted, &QAbstractItemModel::rowsRemoved})
    connect(list, changed, this, &PdfTab::showTotals);
  connect(list, &QAbstractItemModel::modelReset, this, &PdfTab::showTotals);
  // A row's state or details change the whole row; a running row's percentage alone is progress.
  connect(list, &QAbstractItemModel::dataChanged, this, [this](const QModelIndex& topLeft) {
    if (topLeft.column() == 0) showTotals();
  });
}

void PdfTab::countNextPdf() {
  if (countThread_) return;
  while (!toCount_.empty()) {
    const quint64 id = toCount_.front();
    toCount_.pop_front();
    const int index = engine_.indexOf(id);
    if (index < 0) continue;  // it left the list meanwhile
    // Counted beside the window: a PDF of a thousand pages, or one on a slow share, takes long.
    auto counted = std::make_shared<kx::PageReader::Count>();
    countThread_.reset(QThread::create(
        [reader = &counter_, path = engine_.at(index).path, counted] { *counted = reader->count(path); }));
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

void PdfTab::takeCount(quint64 id, const kx::PageReader::Count& c) {
  const int index = engine_.indexOf(id);
  if (index < 0) return;  // it left the list meanwhile
  if (c.error.isEmpty()) {
    // A PDF already begun has the count its run read.
    const bool waiting = engine_.at(index).state == kx::RowState::Waiting;
    engine_.setDetails(id, {QString::number(c.pages)}, waiting ? c.pages : -1);
  } else {
    // Said at once; the row stays waiting, and its run has the last word.
    engine_.setWaitingReason(id, kx::failureText({c.cause, c.error, {}}, why_));
  }
}

void PdfTab::showTotals() {
  if (!lblTotals) return;
  const kx::ListTotals totals = kx::waitingTotals(engine_.list());
  const QString words =
      kx::textOr(st_.GlobalInf.get(), &TGlobalInfo::GetCV_Lbl_TotalPdf, QStringLiteral("Waiting: %1 files, %2 pages"));
  lblTotals->setText(kx::totalsText(totals, words, QString::number(qint64(totals.units))));
}

kx::SavedPdfList PdfTab::savedList() const {
  kx::SavedPdfList list;
  list.rows = kx::savedRows(engine_.list());
  if (!built()) return list;
  list.imageType = raPdfJpg->isChecked() ? QStringLiteral("jpeg") : QStringLiteral("png");
  list.dpi = raPdf600->isChecked()   ? 600
             : raPdf300->isChecked() ? 300
             : raPdf150->isChecked() ? 150
             : raPdf72->isChecked()  ? 72
                                     : 0;
  list.withPdfName = !raFileName1->isChecked();
  list.besidePdf = raPdfSameDirectory->isChecked();
  list.userFolder = ediPdfToPngUserPath->text();
  return list;
}

void PdfTab::restoreList(const kx::SavedPdfList& list) {
  (list.imageType == QLatin1String("jpeg") ? raPdfJpg : raPdfPng)->setChecked(true);
  QRadioButton* dpi = list.dpi == 600   ? raPdf600
                      : list.dpi == 150 ? raPdf150
                      : list.dpi == 72  ? raPdf72
                      : list.dpi == 0   ? raPdfNone
                                        : raPdf300;
  dpi->setChecked(true);
  (list.withPdfName ? raFileName2 : raFileName1)->setChecked(true);
  (list.besidePdf ? raPdfSameDirectory : raPdfUserPath)->setChecked(true);
  ediPdfToPngUserPath->setText(list.besidePdf ? QString() : list.userFolder);
  kx::addRestoredRows(engine_, list.rows);
}

void PdfTab::btnPdfDeleteClick() {
  const int index = pdfListView->currentIndex().row();
  if (index < 0 || !pdfListView->selectionModel()->isRowSelected(index, {})) return;
  engine_.removeAt(index);
}

void PdfTab::btnPdfClearClick() {
  if (engine_.count() == 0) return;
  engine_.clear();
  lblTotalProgress->clear();
  lblPageProgress->clear();
}

void PdfTab::btnPdfBrowse2Click() {
  const QString folder = dialogs_.pickFolder(this, ediPdfToPngUserPath->text());
  if (folder.isEmpty()) return;
  ediPdfToPngUserPath->setText(folder);
  raPdfUserPath->setChecked(true);
}

void PdfTab::raPdfSameDirectoryClick() { ediPdfToPngUserPath->clear(); }

void PdfTab::raPdfUserPathClick() {
  if (raPdfUserPath->isChecked() && kx::trimText(ediPdfToPngUserPath->text()).isEmpty())
    ediPdfToPngUserPath->setText(st_.strCurrentPath + QStringLiteral("MyContent"));
}

void PdfTab::setRunButtonsEnabled(bool enabled) {
  btnPdfDelete->setEnabled(enabled);
  btnPdfClear->setEnabled(enabled);
}

QString PdfTab::outputUserFolder(const QString& userFolderAtStart) const {
  if (raPdfSameDirectory->isChecked()) return {};
  // A run started with "Same Directory" has no user folder of its own: the folder in the
  // edit now counts, and beside the PDF when the edit is blank.
  if (!userFolderAtStart.isEmpty()) return userFolderAtStart;
  return kx::resolveUserFolder(ediPdfToPngUserPath->text(), platform_.homeDir());
}

kx::PageReader::Count PdfTab::DocumentPageReader::count(const QString& pdfPath) {
  // A document of the asking thread: the PDF library guards itself, a document object does not.
  QPdfDocument FCtrl;
  FCtrl.load(pdfPath);
  return FCtrl.status() == QPdfDocument::Status::Ready ? Count{FCtrl.pageCount(), {}} : unreadable(FCtrl.error());
}

bool PdfTab::DocumentPageReader::decodes(const QString& imagePath) const {
  QImageReader reader(imagePath);
  QImage image;
  return reader.read(&image) && !image.isNull();
}

void PdfTab::btnPdfChangeClick() {
  if (engine_.running()) {
    engine_.stop();
    return;
  }
  const QString tool = kx::findPdfTool(st_.configDir());
  if (tool.isEmpty()) {
    dialogs_.message(window(), kx::textOr(st_.GlobalInf.get(), &TGlobalInfo::GetCV_Msg_NoPdfTool,
                                          QStringLiteral("PDF Convert Component Is Not Found")));
    return;
  }
  // Type and resolution are fixed for the whole run.
  kx::PdfRenderSettings render;
  render.tool = tool;
  render.processes = renderProcesses;
  render.why = why_;
  if (st_.GlobalInf) {
    render.pageWords = st_.GlobalInf->GetCV_Lbl_PageCount();
    render.processingWords = st_.GlobalInf->GetCV_Lbl_Processing();
  }
  render.leftovers = st_.leftovers;
  render.type = raPdfJpg->isChecked() ? kx::PdfImageType::Jpeg : kx::PdfImageType::Png;
  render.dpi = 0;
  if (!raPdfNone->isChecked()) {
    if (raPdf72->isChecked())
      render.dpi = 72;
    else if (raPdf150->isChecked())
      render.dpi = 150;
    else if (raPdf300->isChecked())
      render.dpi = 300;
    else if (raPdf600->isChecked())
      render.dpi = 600;
  }
  if (engine_.count() == 0) {
    dialogs_.message(window(), kx::textOr(st_.GlobalInf.get(), &TGlobalInfo::GetCV_Msg_AddFiles,
                                          QStringLiteral("Please Add files (Drag & Drop Files Or Folder)")));
    return;
  }
  if (engine_.waiting() == 0) {
    dialogs_.message(window(), kx::nothingWaitingMessage(st_.GlobalInf.get()));
    return;
  }
  QString userFolder;
  if (raPdfUserPath->isChecked()) {
    userFolder = kx::resolveUserFolder(ediPdfToPngUserPath->text(), platform_.homeDir());
    if (userFolder.isEmpty()) {
      ediPdfToPngUserPath->setFocus();
      return;
    }
  }
  withPdfName_->store(!raFileName1->isChecked());
  kx::PdfOutputChoice choice{[this, userFolder] { return outputUserFolder(userFolder); }, withPdfName_};
  const int pdfsAtOnce =
      kx::filesAtOnce(st_.GlobalInf ? st_.GlobalInf->GetPDF_Files_At_Once() : QString(), QThread::idealThreadCount());
  engine_.setFilesAtOnce(pdfsAtOnce);
  auto run = std::make_unique<kx::PdfRun>(st_.strCurrentPath, render, choice, counter_, pdfsAtOnce);
  QString error;
  if (!run->lockWorkFolder(&error)) {
    dialogs_.message(window(), error);
    return;
  }
  connect(run.get(), &kx::PdfRun::jobMade, this, &PdfTab::followJob);
  setRunButtonsEnabled(false);
  changeCaption_ = btnPdfChange->text();
  btnPdfChange->setText(kx::stopCaption(st_.GlobalInf.get()));
  lblTimeLeft->clear();
  timeLeftTimer_.start();
  engine_.list().setShowPercent(pdfsAtOnce > 1);
  engine_.start(std::move(run));
}

void PdfTab::followJob(kx::PdfJob* job) {
  // Side by side, the labels show the whole run rather than each PDF's in turn.
  if (engine_.filesAtOnce() > 1) return;
  connect(job, &kx::PdfJob::totalLabel, this,
          [this](const QString& text) { kx::setLabelText(lblTotalProgress, text); });
  connect(job, &kx::PdfJob::pageLabel, this, [this](const QString& text) { kx::setLabelText(lblPageProgress, text); });
}

void PdfTab::onFileEnded(quint64, const kx::JobEnd& end) {
  // The working copy is held: the run ends here and says why once it has ended.
  if (end.endsRun) stopReason_ = end.reason;
}

void PdfTab::showRunShare() {
  if (engine_.filesAtOnce() <= 1 || !engine_.running()) return;
  const kx::RunShare share = engine_.share();
  const int ended = engine_.finishedCount() + engine_.failedCount();
  const int files = ended + int(engine_.runningIds().size()) + share.waiting;
  kx::setLabelText(lblTotalProgress, QStringLiteral("[ ") + QString::number(ended) + QStringLiteral(" / ") +
                                         QString::number(files) + QStringLiteral(" ] ") +
                                         QString::number(int(share.share * 100)) + QLatin1Char('%'));
  const kx::RunUnits pages = kx::runUnits(engine_.clock());
  kx::setLabelText(
      lblPageProgress,
      kx::pageCountText(pages.done, pages.all, st_.GlobalInf ? st_.GlobalInf->GetCV_Lbl_PageCount() : QString()));
}

void PdfTab::showTimeLeft() {
  const std::optional<double> left = engine_.timeLeft();
  if (!left) return;
  kx::setLabelText(lblTimeLeft, kx::timeLeftLabel(*left, st_.GlobalInf ? st_.GlobalInf->GetCV_TimeLeft() : QString()));
}

void PdfTab::onRunEnded(bool endedEarly) {
  timeLeftTimer_.stop();
  lblTimeLeft->clear();
  btnPdfChange->setText(changeCaption_);
  setRunButtonsEnabled(true);
  if (engine_.stopped()) {
    lblTotalProgress->clear();
    lblPageProgress->clear();
    return;
  }
  // Said once the run's signal has returned: a message box waits for the user, the run does not.
  if (!stopReason_.isEmpty())
    QTimer::singleShot(0, this,
                       [this, text = std::exchange(stopReason_, QString())] { dialogs_.message(window(), text); });
  if (endedEarly) return;
  kx::setLabelText(
      lblTotalProgress,
      kx::textOr(st_.GlobalInf.get(), &TGlobalInfo::GetCV_Lbl_PdfOver, QStringLiteral("PDF Convert Over.")) +
          QLatin1Char(' ') + kx::runSummary(st_.GlobalInf.get(), engine_.finishedCount(), engine_.failedCount()));
  lblPageProgress->clear();
}

void PdfTab::abortRun() { engine_.abort(); }

PdfTab::~PdfTab() {
  if (countThread_) countThread_->wait();
}

kx::OfferedFiles PdfTab::takeFiles(const QList<QByteArray>& paths) {
  const kx::OfferedFiles offer = kx::sortOffer(paths, kx::acceptedAsPdf);
  for (const QString& file : offer.taken) addPdf(file);
  return offer;
}

QStringList PdfTab::takeDrop(const QList<QByteArray>& paths) { return takeFiles(paths).unusable; }

void PdfTab::addFilesClick() {
  const TGlobalInfo* g = st_.GlobalInf.get();
  const QStringList accepted{QStringLiteral(".pdf")};
  const QStringList files = kx::chooseFiles(
      dialogs_, window(),
      kx::textOr(g, &TGlobalInfo::GetCV_Dlg_Title_Pdf, QStringLiteral("Add PDF files to turn into images")), accepted,
      *st_.GlobalInf, &TGlobalInfo::GetAddFiles_Folder_Pdf, &TGlobalInfo::SetAddFiles_Folder_Pdf, platform_.homeDir());
  const kx::OfferedFiles offer = takeFiles(kx::chosenPaths(files));
  if (!offer.refused.isEmpty())
    dialogs_.message(window(),
                     kx::refusedFilesMessage(offer.refused, g->GetKorvex_Msg04(), accepted, g->GetCV_Msg_Accepted()));
}

void PdfTab::stopRun() {
  if (engine_.running()) btnPdfChangeClick();
}
