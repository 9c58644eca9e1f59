#pragma once

#include <QWidget>

#include <vector>

#include "pdf/DocumentPageReader.h"
#include "pdf/PdfSession.h"
#include "widgets/DesktopRunReport.h"
#include "widgets/WorkTab.h"

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class TGlobalInfo;
struct KorvexState;
namespace kx {
class Dialogs;
class Platform;
class ReportView;
class RowActions;
}  // namespace kx

// Tab 1: the PDF list and its options; a view of the PDF session.
class PdfTab : public QWidget, public kx::WorkTab {
  Q_OBJECT
 public:
  // The controls are made by build(): the window builds this tab after it has shown.
  PdfTab(KorvexState& state, const kx::Platform& platform, kx::Dialogs& dialogs, QWidget* parent);
  void build();
  // The language file's texts on the tab's controls (once built).
  void applyTexts(const TGlobalInfo& texts);
  bool built() const { return GroupBox1 != nullptr; }

  // The PDF list, its choice and its runs, which this tab shows.
  kx::PdfSession& session() { return session_; }
  const kx::PdfSession& session() const { return session_; }

  // A row numbered by the row count, the full path and "Waiting...", and the path in pdfList.
  void addPdf(const QString& path) { session_.add(path); }

  // Starts the run; during a run the button reads "Stop" and stops it: the renderers end, the
  // working folder goes, and the PDF that was rendering is waiting again.
  void btnPdfChangeClick();
  // Esc: as the Stop button, while a run works.
  void stopRun() override;
  void btnPdfDeleteClick();
  void btnPdfClearClick();
  void btnPdfBrowse2Click();
  void raPdfSameDirectoryClick();
  void raPdfUserPathClick();
  // The PDFs of a drop on this tab.
  QStringList takeDrop(const QStringList& paths, const QList<QByteArray>& unusable) override;
  // "Add files…": the PDFs chosen in the file dialog join the list as a drop's would, and the
  // other files chosen are named.
  void addFilesClick() override;

  // The PDF list's files and its run.
  const kx::RunEngine& engine() const { return session_.engine(); }
  QStringList pdfList() const { return session_.pdfList(); }
  bool running() const { return session_.running(); }
  // The PDF list as it is kept across a close, with its image type, resolution and naming
  // and output choice (the defaults while the tab is not built).
  kx::SavedPdfList savedList() const { return session_.savedList(); }
  // Last time's list back, after the rows of the list now; the tab is built.
  void restoreList(const kx::SavedPdfList& list);
  // The window is closing in the middle of a run: the renderers end and the working folder
  // of this run goes now (the process ends right after).
  void abortRun() { session_.abort(); }

 private:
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
  // The resolution choices and the dots per inch each stands for.
  std::vector<std::pair<QRadioButton*, kx::PdfResolution>> resolutions() const;
  // The choice as the controls show it, for the session; and the session's on the controls.
  void choiceChanged();
  void showChoice(const kx::PdfChoice& choice);
  void setRunButtonsEnabled(bool enabled);
  void onRunStarted();
  void onRunEnded();
  void showTotals();

  KorvexState& st_;
  const kx::Platform& platform_;
  kx::Dialogs& dialogs_;
  kx::DocumentPageReader reader_;  // before the session, which counts with it
  kx::PdfSession session_;
  QString changeCaption_;  // the Convert button's caption while no run works
  DesktopRunReport report_;
  bool showingChoice_ = false;
};
