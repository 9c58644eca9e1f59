#pragma once

#include <QTimer>
#include <QWidget>

#include <atomic>
#include <deque>
#include <memory>

#include "config/ListState.h"
#include "pdf/PageReader.h"
#include "pdf/PdfRules.h"
#include "util/DropRules.h"
#include "util/FailureReason.h"
#include "util/RunEngine.h"
#include "widgets/DesktopRunReport.h"

class QGroupBox;
class QThread;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class TGlobalInfo;
struct KorvexState;
namespace kx {
class Dialogs;
class PdfJob;
class Platform;
class ReportView;
class RowActions;
}  // namespace kx

// Tab 1: the PDF list and its options.
class PdfTab : public QWidget {
  Q_OBJECT
 public:
  // The controls are made by build(): the window builds this tab after it has shown.
  PdfTab(KorvexState& state, const kx::Platform& platform, kx::Dialogs& dialogs, QWidget* parent);
  // A page count still going on is waited for.
  ~PdfTab() override;
  void build();
  // The language file's texts on the tab's controls (once built).
  void applyTexts(const TGlobalInfo& texts);
  bool built() const { return GroupBox1 != nullptr; }

  // How many renderers share a PDF, each with its own range of pages: the usable cores.
  int renderProcesses = 1;

  // A row numbered by the row count, the full path and "Waiting...", and the path in pdfList.
  void addPdf(const QString& path);

  // Starts the run; during a run the button reads "Stop" and stops it: the renderers end, the
  // working folder goes, and the PDF that was rendering is waiting again.
  void btnPdfChangeClick();
  // Esc: as the Stop button, while a run works.
  void stopRun();
  void btnPdfDeleteClick();
  void btnPdfClearClick();
  void btnPdfBrowse2Click();
  void raPdfSameDirectoryClick();
  void raPdfUserPathClick();
  // The PDFs of a drop on this tab; returns the names that are not valid text among the PDFs.
  QStringList takeDrop(const QList<QByteArray>& paths);
  // "Add files…": the PDFs chosen in the file dialog join the list as a drop's would, and the
  // other files chosen are named.
  void addFilesClick();

  // The PDF list's files and its run.
  const kx::RunEngine& engine() const { return engine_; }
  QStringList pdfList() const { return engine_.paths(); }
  bool running() const { return engine_.running(); }
  // The PDF list as it is kept across a close, with its image type, resolution and naming
  // and output choice (the defaults while the tab is not built).
  kx::SavedPdfList savedList() const;
  // Last time's list back, after the rows of the list now; the tab is built.
  void restoreList(const kx::SavedPdfList& list);
  // The window is closing in the middle of a run: the renderers end and the working folder
  // of this run goes now (the process ends right after).
  void abortRun();

 private:
  kx::CauseTexts why_;  // the language file's words for why a file failed
  // The controls, named as the layout names them (their object names too).
  QGroupBox* GroupBox1 = nullptr;
  QRadioButton* raPdfPng = nullptr;
  QRadioButton* raPdfJpg = nullptr;
  QGroupBox* GroupBox2 = nullptr;
  QRadioButton* raPdf600 = nullptr;
  QRadioButton* raPdf300 = nullptr;
  QRadioButton* raPdf150 = nullptr;
  QRadioButton* raPdf72 = nullptr;
  QRadioButton* raPdfNone = nullptr;
  kx::ReportView* pdfListView = nullptr;
  QLabel* lblReason = nullptr;  // why the chosen row failed
  QLabel* lblTotals = nullptr;  // the waiting PDFs and their pages
  kx::RowActions* rowActions_ = nullptr;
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
  QLabel* lblTimeLeft = nullptr;
  // Counts pages with a hidden document (FCtrl) of the thread that asks, so that a long or slow
  // PDF never holds the window; decodes pages with Qt's image readers.
  class DocumentPageReader : public kx::PageReader {
   public:
    Count count(const QString& pdfPath) override;
    bool decodes(const QString& imagePath) const override;
  };
  QString outputUserFolder(const QString& userFolderAtStart) const;
  // The PDFs among the paths join the list.
  kx::OfferedFiles takeFiles(const QList<QByteArray>& paths);
  void setRunButtonsEnabled(bool enabled);
  void followJob(kx::PdfJob* job);
  void onFileEnded(quint64 id, const kx::JobEnd& end);
  void onRunEnded(bool endedEarly);
  void showTimeLeft();
  // Side by side, the labels show the run's files and pages done.
  void showRunShare();
  // The page counts of the PDFs that joined the list, one after the other beside the window.
  void followListForPages();
  void countNextPdf();
  void takeCount(quint64 id, const kx::PageReader::Count& c);
  void showTotals();

  KorvexState& st_;
  const kx::Platform& platform_;
  kx::Dialogs& dialogs_;
  kx::RunEngine engine_;
  QString stopReason_;     // why the run ended early, said when it has ended
  QString changeCaption_;  // the Convert button's caption while no run works
  QTimer timeLeftTimer_;
  DocumentPageReader counter_;
  // The naming choice, read by the page moves beside the window.
  std::shared_ptr<std::atomic<bool>> withPdfName_ = std::make_shared<std::atomic<bool>>(false);
  DesktopRunReport report_;
  std::deque<quint64> toCount_;  // rows whose pages are still to be counted
  QTimer countTimer_;
  std::unique_ptr<QThread> countThread_;  // counts one PDF beside the window
};
