#pragma once

#include <QWidget>

#include "pdf/PdfRules.h"
#include "util/platform/FolderLock.h"
#include "widgets/DesktopRunReport.h"

class QGroupBox;
class QPdfDocument;
class QTimer;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTreeWidget;
class QTreeWidgetItem;
struct KorvexState;
namespace kx {
class Dialogs;
class Platform;
}  // namespace kx

// Tab 1: the PDF list and its options.
class PdfTab : public QWidget {
  Q_OBJECT
 public:
  // The controls are made by build(): the window builds this tab after it has shown.
  PdfTab(KorvexState& state, const kx::Platform& platform, kx::Dialogs& dialogs, QWidget* parent);
  void build();
  bool built() const { return GroupBox1 != nullptr; }

  QGroupBox* GroupBox1 = nullptr;
  QRadioButton* raPdfPng = nullptr;
  QRadioButton* raPdfJpg = nullptr;
  QGroupBox* GroupBox2 = nullptr;
  QRadioButton* raPdf600 = nullptr;
  QRadioButton* raPdf300 = nullptr;
  QRadioButton* raPdf150 = nullptr;
  QRadioButton* raPdf72 = nullptr;
  QRadioButton* raPdfNone = nullptr;
  QTreeWidget* pdfListView = nullptr;
  QGroupBox* GroupBox3 = nullptr;
  QRadioButton* raPdfSameDirectory = nullptr;
  QRadioButton* raPdfUserPath = nullptr;
  QLineEdit* ediPdfToPngUserPath = nullptr;
  QPushButton* btnPdfBrowse2 = nullptr;
  QGroupBox* GroupBox5 = nullptr;
  QRadioButton* raFileName1 = nullptr;
  QRadioButton* raFileName2 = nullptr;
  QPushButton* btnPdfDelete = nullptr;
  QPushButton* btnPdfClear = nullptr;
  QPushButton* btnPdfChange = nullptr;
  QLabel* lblTotalProgress = nullptr;
  QLabel* lblPageProgress = nullptr;
  // Page progress while a render runs.
  QTimer* Timer1 = nullptr;
  // The page counter, a hidden document made when the first PDF is counted: the PDF library
  // starts only in sessions that render PDFs.
  QPdfDocument* FCtrl = nullptr;

  int iPageCount = 0;
  QString sTagFolder;
  // How many renderers share a PDF, each with its own range of pages: the usable cores.
  int renderProcesses = 1;

  // A row numbered by the row count, the full path and "Waiting...", and the path in pdfList.
  void addPdf(const QString& path);

  void btnPdfChangeClick();
  void btnPdfDeleteClick();
  void btnPdfClearClick();
  void btnPdfBrowse2Click();
  void raPdfSameDirectoryClick();
  void raPdfUserPathClick();
  void Timer1Timer();

  bool running() const { return running_; }
  // The window is closing in the middle of a run: the renderer has been ended already, so
  // the working folder of this run goes now (the process ends right after).
  void closeRun();

 private:
  enum class FileOutcome { Finished, Skip, Closing };
  // Fixed for the whole run.
  struct RenderSettings {
    kx::PdfImageType type;
    kx::PdfResolution dpi;
  };
  FileOutcome convertFile(int index, const QString& tool, const RenderSettings& render,
                          const QString& userFolderAtStart);
  QString outputUserFolder(const QString& userFolderAtStart) const;
  void setRunButtonsEnabled(bool enabled);

  KorvexState& st_;
  const kx::Platform& platform_;
  kx::Dialogs& dialogs_;
  bool running_ = false;
  kx::FolderLock lock_;
  QString workFolder_;
  DesktopRunReport report_;
};
