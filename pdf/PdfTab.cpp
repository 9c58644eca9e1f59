#include "pdf/PdfTab.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QImage>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QPdfDocument>
#include <QPushButton>
#include <QRadioButton>
#include <QThread>
#include <QTimer>
#include <QTreeWidget>

#include <cerrno>
#include <cstring>
#include <vector>

#include "pdf/PageCheck.h"
#include "pdf/PageMover.h"
#include "pdf/PdfRules.h"
#include "util/FileNames.h"
#include "util/FileUtils.h"
#include "util/ProcessRunner.h"
#include "util/RunProgress.h"
#include "util/TextRules.h"
#include "util/UserFolder.h"
#include "util/platform/FileMove.h"
#include "util/platform/Platform.h"
#include "widgets/Dialogs.h"
#include "widgets/KorvexState.h"
#include "widgets/Widgets.h"

using kx::place;
using kx::placeCaption;

namespace {
const QString kWaiting = QStringLiteral("Waiting...");
const QString kRunning = QStringLiteral("Running...");
const QString kFinished = QStringLiteral("Finished");
const QString kSkip = QStringLiteral("Skip");

QString systemReason(const QString& path) {
  return path + QLatin1Char('\n') + QString::fromLocal8Bit(std::strerror(errno ? errno : EIO));
}

QString pageCounterReason(QPdfDocument::Error error) {
  switch (error) {
    case QPdfDocument::Error::FileNotFound:
      return QString::fromLocal8Bit(std::strerror(ENOENT));
    case QPdfDocument::Error::InvalidFileFormat:
      return QStringLiteral("Not a PDF file, or damaged");
    case QPdfDocument::Error::IncorrectPassword:
      return QStringLiteral("Protected by a password");
    case QPdfDocument::Error::UnsupportedSecurityScheme:
      return QStringLiteral("Protected in a way that cannot be opened");
    default:
      return QStringLiteral("The page count cannot be read");
  }
}
}  // namespace

PdfTab::PdfTab(KorvexState& state, const kx::Platform& platform, kx::Dialogs& dialogs, QWidget* parent)
    : QWidget(parent),
      st_(state),
      platform_(platform),
      dialogs_(dialogs),
      report_(state, platform.desktopSignals(), *this) {
  renderProcesses = QThread::idealThreadCount();
  Timer1 = new QTimer(this);
  Timer1->setInterval(100);
  connect(Timer1, &QTimer::timeout, this, [this] { Timer1Timer(); });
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

  pdfListView = kx::makeListView(
      this, {{QStringLiteral("ID"), 100}, {QStringLiteral("FileName"), 530}, {QStringLiteral("State"), 120}});
  place(pdfListView, 26, 93, 769, 249);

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

  btnPdfDelete = place(new QPushButton(QStringLiteral("Delete"), this), 329, 475, 75, 30);
  btnPdfClear = place(new QPushButton(QStringLiteral("Clear"), this), 475, 475, 75, 30);
  btnPdfChange = place(new QPushButton(QStringLiteral("Change"), this), 645, 472, 150, 60);
  btnPdfChange->setFont(kx::pixelFont(21, true));
  lblTotalProgress = place(new QLabel(QStringLiteral("Total Progress"), this), 26, 509, 613, 18);
  lblPageProgress = place(new QLabel(QStringLiteral("Page Progress"), this), 26, 530);

  connect(btnPdfChange, &QPushButton::clicked, this, [this] { btnPdfChangeClick(); });
  connect(btnPdfDelete, &QPushButton::clicked, this, [this] { btnPdfDeleteClick(); });
  connect(btnPdfClear, &QPushButton::clicked, this, [this] { btnPdfClearClick(); });
  connect(btnPdfBrowse2, &QPushButton::clicked, this, [this] { btnPdfBrowse2Click(); });
  connect(raPdfSameDirectory, &QRadioButton::toggled, this, [this](bool on) {
    if (on) raPdfSameDirectoryClick();
  });
  connect(raPdfUserPath, &QRadioButton::toggled, this, [this](bool on) {
    if (on) raPdfUserPathClick();
  });
}

void PdfTab::addPdf(const QString& path) {
  const int number = pdfListView->topLevelItemCount() + 1;
  // Shown on one line; pdfList keeps the real path.
  new QTreeWidgetItem(pdfListView, {QString::number(number), kx::visibleName(path), QStringLiteral("Waiting...")});
  st_.pdfList << path;
}

void PdfTab::btnPdfDeleteClick() {
  QTreeWidgetItem* row = pdfListView->currentItem();
  if (!row || !row->isSelected()) return;
  const int index = pdfListView->indexOfTopLevelItem(row);
  delete row;
  if (index >= 0 && index < st_.pdfList.size()) st_.pdfList.removeAt(index);
}

void PdfTab::btnPdfClearClick() {
  if (pdfListView->topLevelItemCount() == 0) return;
  pdfListView->clear();
  st_.pdfList.clear();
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

void PdfTab::Timer1Timer() {
  if (sTagFolder.isEmpty() || !QFileInfo(sTagFolder).isDir()) return;
  int count = 0;
  for (QDirIterator it(sTagFolder, QDir::Files | QDir::Hidden); it.hasNext(); it.next()) ++count;
  kx::setLabelText(lblPageProgress, kx::pageCountText(count, iPageCount));
  report_.update(kx::pageFraction(count, iPageCount), rowsInState(pdfListView, kWaiting));
}

void PdfTab::setRunButtonsEnabled(bool enabled) {
  btnPdfDelete->setEnabled(enabled);
  btnPdfClear->setEnabled(enabled);
  btnPdfChange->setEnabled(enabled);
}

QString PdfTab::outputUserFolder(const QString& userFolderAtStart) const {
  if (raPdfSameDirectory->isChecked()) return {};
  // A run started with "Same Directory" has no user folder of its own: the folder in the
  // edit now counts, and beside the PDF when the edit is blank.
  if (!userFolderAtStart.isEmpty()) return userFolderAtStart;
  return kx::resolveUserFolder(ediPdfToPngUserPath->text(), platform_.homeDir());
}

void PdfTab::btnPdfChangeClick() {
  if (running_) return;
  const QString tool = kx::findPdfTool(st_.configDir());
  if (tool.isEmpty()) {
    dialogs_.message(window(), QStringLiteral("PDF Convert Component Is Not Found"));
    return;
  }
  // Type and resolution are fixed for the whole run.
  const kx::PdfImageType type = raPdfJpg->isChecked() ? kx::PdfImageType::Jpeg : kx::PdfImageType::Png;
  kx::PdfResolution dpi = 0;
  if (!raPdfNone->isChecked()) {
    if (raPdf72->isChecked())
      dpi = 72;
    else if (raPdf150->isChecked())
      dpi = 150;
    else if (raPdf300->isChecked())
      dpi = 300;
    else if (raPdf600->isChecked())
      dpi = 600;
  }
  if (st_.pdfList.isEmpty()) {
    dialogs_.message(window(), QStringLiteral("Please Add files (Drag & Drop Files Or Folder)"));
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

  const kx::PdfWorkPaths work = kx::pdfWorkPaths(st_.strCurrentPath);
  QString error;
  const kx::FolderLock::Result locked = lock_.lock(work.workFolder, &error);
  if (locked == kx::FolderLock::Result::Failed) {
    dialogs_.message(window(), error);
    return;
  }
  running_ = true;
  workFolder_ = work.workFolder;
  setRunButtonsEnabled(false);
  const RenderSettings render{type, dpi};
  report_.begin();

  bool stopped = false;
  // The size is read again before every file, so PDFs dropped during the run join it.
  for (int i = 0; i < st_.pdfList.size() && !st_.closing; ++i) {
    QTreeWidgetItem* row = pdfListView->topLevelItem(i);
    if (!row) break;
    pdfListView->setCurrentItem(row);
    pdfListView->scrollToItem(row);
    if (row->text(2) != kWaiting) continue;
    row->setText(2, kRunning);
    report_.fileStarts(rowsInState(pdfListView, kWaiting));
    // Another copy of Korvex works in the folder, or a program still holds the last copy.
    if (locked == kx::FolderLock::Result::HeldByOther || kx::IsFileInUse(work.copy)) {
      const QString inUse = QStringLiteral("PDFToImageTmp.pdf is InUsing!");
      dialogs_.message(window(), inUse);
      row->setText(2, kSkip);
      for (int column = 0; column < pdfListView->columnCount(); ++column) row->setToolTip(column, inUse);
      report_.fileEnded(false);
      stopped = true;
      break;
    }
    const FileOutcome outcome = convertFile(i, tool, render, userFolder);
    if (outcome == FileOutcome::Closing) break;
    report_.fileEnded(outcome == FileOutcome::Finished);
    QFile::remove(work.copy);
    kx::DelDirAll(work.pageFolder);
    QCoreApplication::processEvents();
    kx::NoBlockDelay(1000);
  }
  running_ = false;
  // Closing has removed the working folder already and the process is ending.
  if (st_.closing) return;

  // The folder of another copy of Korvex is never touched, and a run that was stopped
  // leaves the copy to the program that holds it.
  if (locked == kx::FolderLock::Result::Locked && !stopped) kx::DelDirAll(work.workFolder);
  lock_.unlock();
  Timer1->stop();
  setRunButtonsEnabled(true);
  if (!stopped) {
    kx::setLabelText(lblTotalProgress, QStringLiteral("PDF Convert Over."));
    lblPageProgress->clear();
  }
  report_.end();
}

PdfTab::FileOutcome PdfTab::convertFile(int index, const QString& tool, const RenderSettings& render,
                                        const QString& userFolderAtStart) {
  QTreeWidgetItem* row = pdfListView->topLevelItem(index);
  auto setState = [&](const QString& state) {
    if (pdfListView->topLevelItem(index) == row) row->setText(2, state);
  };
  const kx::PdfWorkPaths work = kx::pdfWorkPaths(st_.strCurrentPath);
  const QString pdf = QFileInfo(st_.pdfList.at(index)).absoluteFilePath();
  // A row that ends in "Skip" says why when the pointer rests on it.
  auto skip = [&](const QString& reason) {
    setState(kSkip);
    if (pdfListView->topLevelItem(index) == row)
      for (int column = 0; column < pdfListView->columnCount(); ++column) row->setToolTip(column, reason);
    lblPageProgress->clear();
    return FileOutcome::Skip;
  };

  QFile oldCopy(work.copy);
  if (oldCopy.exists() && !oldCopy.remove()) return skip(work.copy + QLatin1Char('\n') + oldCopy.errorString());
  QString error;
  bool copied = false;
  // Onto a slow stick a long PDF takes a while to copy; the window stays live meanwhile.
  kx::runWhileLive([&] { copied = kx::copyFileNoReplace(pdf, work.copy, &error); });
  if (st_.closing) return FileOutcome::Closing;
  if (!copied) return skip(error);
  if (QFileInfo::exists(work.pageFolder)) kx::DelDirAll(work.pageFolder);
  errno = 0;
  if (!QDir().mkpath(work.pageFolder)) return skip(systemReason(work.pageFolder));

  // A PDF the counter cannot open (damaged, protected by a password) is passed over.
  if (!FCtrl) FCtrl = new QPdfDocument(this);
  FCtrl->load(work.copy);
  const bool opened = FCtrl->status() == QPdfDocument::Status::Ready;
  iPageCount = opened ? FCtrl->pageCount() : 0;
  const QPdfDocument::Error counterError = FCtrl->error();
  FCtrl->close();
  if (!opened) return skip(pdf + QLatin1Char('\n') + pageCounterReason(counterError));
  if (iPageCount <= 0) return skip(pdf + QStringLiteral("\nNo pages"));

  sTagFolder = work.pageFolder;
  kx::setLabelText(lblTotalProgress, kx::totalProgressText(index, int(st_.pdfList.size()), pdf));
  Timer1->start();
  // Page ranges render side by side, one renderer per usable core, into the same page folder.
  std::vector<kx::ToolRun> runs;
  for (const QStringList& arguments :
       kx::renderArgumentLists(render.type, render.dpi, work.copy, work.outputRoot, iPageCount, renderProcesses))
    runs.push_back({tool, arguments, -1, {}});
  std::vector<kx::RendererErrors> errors(runs.size());
  kx::runHiddenTogether(runs, [&errors](int i, const QByteArray& bytes) { errors[size_t(i)].add(bytes); });
  if (st_.closing) return FileOutcome::Closing;
  // A renderer may exit with 0 after it failed to write a page: its error output counts too.
  for (size_t i = 0; i < runs.size(); ++i) {
    errors[i].finish();
    if (runs[i].exitCode == 0 && !errors[i].writeFailed()) continue;
    if (runs[i].exitCode == -1) return skip(tool + QLatin1Char('\n') + runs[i].startError);
    if (!errors[i].lastLine().isEmpty()) return skip(errors[i].lastLine());
    return skip(QStringLiteral("exit code ") + QString::number(runs[i].exitCode));
  }
  // Every page must be there and whole before any of them is delivered. The look at every
  // page grows with the PDF, so the window stays live meanwhile.
  QString pagesProblem;
  kx::runWhileLive([&] {
    pagesProblem = kx::renderedPagesProblem(work.pageFolder, iPageCount, [](const QString& path) {
      QImageReader reader(path);
      QImage image;
      return reader.read(&image) && !image.isNull();
    });
  });
  if (st_.closing) return FileOutcome::Closing;
  if (!pagesProblem.isEmpty()) return skip(pagesProblem);

  kx::setLabelText(lblPageProgress, kx::pageCountText(iPageCount, iPageCount));
  lblPageProgress->repaint();
  Timer1->stop();
  kx::setLabelText(lblTotalProgress, QStringLiteral("Processing..."));

  const QString base = kx::pdfBaseName(kx::extractFileName(pdf));
  const QString wanted = kx::wantedOutputFolder(pdf, outputUserFolder(userFolderAtStart), base);
  const kx::PageMoveResult moved = kx::MoveTheFile(
      work.pageFolder, wanted, base, [this] { return !raFileName1->isChecked(); },
      [this](int k, int n) {
        kx::setLabelText(lblPageProgress, QString::number(k) + QStringLiteral(" / ") + QString::number(n));
        QCoreApplication::processEvents();
      });
  kx::NoBlockDelay(1000);
  if (st_.closing) return FileOutcome::Closing;
  lblTotalProgress->clear();
  // Finished is a promise: every page of the PDF, checked whole above, reached the output folder
  // under its own name.
  if (!moved.ok()) return skip(moved.error);
  setState(kFinished);
  lblPageProgress->clear();
  return FileOutcome::Finished;
}

void PdfTab::closeRun() {
  if (!running_ || !lock_.locked()) return;
  Timer1->stop();
  // The renderer may take a moment to let go of a page file it was writing.
  for (int attempt = 0; attempt < 20 && QFileInfo::exists(workFolder_); ++attempt) {
    QDir(workFolder_).removeRecursively();
    if (QFileInfo::exists(workFolder_)) QThread::msleep(25);
  }
  lock_.unlock();
}
