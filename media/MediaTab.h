#pragma once

#include <QTimer>
#include <QWidget>
#include <vector>

#include "config/ListState.h"
#include "media/Catalogue.h"
#include "media/ProbeQueue.h"
#include "util/DropRules.h"
#include "util/FailureReason.h"
#include "util/FollowedFile.h"
#include "util/RunEngine.h"
#include "widgets/DesktopRunReport.h"

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QTextEdit;
class QTreeWidget;
class TGlobalInfo;
struct KorvexState;
namespace kx {
class LabelButton;
class FileLog;
class MediaJob;
class ReportView;
class RowActions;
class Dialogs;
class Platform;
}  // namespace kx

// Tab 0: the conversion selection view, the waiting list and the conversion run, with the
// status animation in Image1.
class MediaTab : public QWidget {
  Q_OBJECT
 public:
  MediaTab(KorvexState& state, const kx::Platform& platform, kx::Dialogs& dialogs, QWidget* parent);

  // The chosen conversion type (the L values).
  kx::ConversionEntry selected;
  // The tab's last animation ("0" waiting, "2" running, "3" finished), set by state changes.
  QString FGIFState = QStringLiteral("0");
  QString LExe;
  // The accepted extensions of the chosen type.
  QStringList SuffixList;
  // The start texts of the description and comment boxes.
  QString InitDescription;
  QString InitComment;

  // The waiting list's files and its run.
  const kx::RunEngine& engine() const { return engine_; }
  QStringList FFMList() const { return engine_.paths(); }
  bool running() const { return engine_.running(); }
  // The waiting list as it is kept across a close, with its type and output choice.
  kx::SavedMediaList savedList() const;
  // Last time's list back: its type (when the type list holds it), the output choice, and the
  // rows after those of the list now.
  void restoreList(const kx::SavedMediaList& list);
  // A line of Korvex's own at the top of the log.
  void logNote(const QString& line);

  // Catalogue and comment file into the type list; the caller empties the list first.
  void readParameterData(const QString& contentType);
  void readCommentData(const QString& path);
  void clearTypeList();
  // The start texts of the description and comment boxes.
  void showInitialTexts();
  void setWaitingListColour(bool typeChosen);
  // The default output folder, strCurrentPath + "MyContent", into the folder edit.
  void fillDefaultOutputFolder();
  // The language file's texts on the tab's controls.
  void applyTexts(const TGlobalInfo& texts);

  void ComboBox1Change();
  void ListView1Change();
  void raFFMMyContentClick();
  void Label1Click();
  void PageControl2Change(int index);
  // Adds one row with "Waiting..." and its path; dropped files bring the waiting animation back.
  void addToWaitingList(const QString& path, bool dropped);
  void btnFFMDeleteClick();
  void btnFFMClearClick();
  // "Add files…" and a click on the drop hint: the files chosen in the file dialog join the
  // waiting list as a drop's would, and those the chosen type does not take are named.
  void addFilesClick();
  // Starts the run over the waiting list; it goes on from the event loop. During a run the
  // button reads "Stop" and stops it: FFmpeg ends, what it wrote goes, and the files that were
  // converting are waiting again.
  void btnFFMChangeClick();
  // Esc: as the Stop button, while a run works.
  void stopRun();
  // The files of a drop on this tab, after the type checks; the names among them that are
  // not valid text come as `unusable` and are returned when this tab would take them.
  QStringList takeDrop(const QList<QByteArray>& paths);
  // Closing: FFmpeg ends and the output of a conversion that was cut off goes.
  void abortRun();
  // The reason a failed log entry carries, for the line at that point of the log's view;
  // empty for other lines.
  QString logReasonAt(const QPoint& viewportPos) const;

  // The waiting, running and finished animations into Image1. FGIFState names the last one
  // chosen by a state change; the loaders leave it alone.
  void LoadGifOne();
  void LoadGifTwo();
  void LoadGifThree();
  // The end of a run in which a file failed; the finished animation when it has no file.
  void LoadGifThreeFailures();
  // The start: the waiting animation, FGIFState "0".
  void showWaitingAtStart();

 Q_SIGNALS:
  // FFmpeg's console output of a conversion, for the window's transcript: cleared when a
  // conversion starts, then chunk by chunk.
  void consoleCleared();
  void consoleOutput(const QString& chunk);

 private:
  kx::CauseTexts why_;  // the language file's words for why a file failed
  // The controls, named as the layout names them (their object names too).
  QComboBox* ComboBox1 = nullptr;
  QTreeWidget* ListView1 = nullptr;
  QGroupBox* GroupBox4 = nullptr;
  QRadioButton* raFFMSame = nullptr;
  QRadioButton* raFFMMyContent = nullptr;
  QLineEdit* ediFFMUserPath = nullptr;
  kx::LabelButton* Label1 = nullptr;
  QTextEdit* mComment = nullptr;
  QTextEdit* mDescription = nullptr;
  QTabWidget* PageControl2 = nullptr;
  QWidget* TabSheet3 = nullptr;
  QWidget* TabSheet4 = nullptr;
  kx::ReportView* ListView2 = nullptr;
  QLabel* lblReason = nullptr;  // why the chosen row failed
  QLabel* lblTotals = nullptr;  // the waiting files and their length
  kx::RowActions* rowActions_ = nullptr;
  QPlainTextEdit* mLog = nullptr;
  kx::FileLog* log_ = nullptr;
  kx::LabelButton* lblDAndD = nullptr;
  QPushButton* btnFFMDelete = nullptr;
  QPushButton* btnFFMClear = nullptr;
  QPushButton* btnFFMChange = nullptr;
  QLabel* Image1 = nullptr;
  QProgressBar* ProgressBar1 = nullptr;
  QLabel* lblFN = nullptr;
  QLabel* lblSize = nullptr;
  QLabel* lblPer = nullptr;
  QLabel* lblTimeLeft = nullptr;

  void buildControls();
  // True when a type that takes files is chosen; else a message says what is missing.
  bool typeTakesFiles();
  // The files among the paths that the chosen type takes join the waiting list.
  kx::OfferedFiles takeFiles(const QList<QByteArray>& paths);
  void clearWaitingList();
  void setRunControlsEnabled(bool enabled);
  void followJob(kx::MediaJob* job, quint64 id);
  void onFileStarted(quint64 id, const QString& startLine);
  void onFileEnded(quint64 id, const kx::JobEnd& end);
  void onFileStopped(quint64 id);
  void onRunEnded();
  // With files side by side the bar and the percentage show the run's share.
  void showRunShare();
  void showTimeLeft();
  // The name (0) and size (1) labels show the followed file's texts.
  void showFileLabel(quint64 id, int which, const QString& text);
  void followNextLabelFile(quint64 endedId);
  // The folder of the FFmpeg that converts and of the ffprobe that reads the files first.
  QString ffmpegDir() const;
  // Details of the waiting files: read in the background as they join, shown as they come.
  void readDetails(quint64 id, const QString& path);
  void followListForDetails();
  void holdDetailsWhileRunFillsProcessors();
  void onDetailsRead(quint64 id, const kx::MediaDetails& details);
  void showTotals();

  KorvexState& st_;
  const kx::Platform& platform_;
  kx::Dialogs& dialogs_;
  std::vector<kx::ConversionEntry> entries_;  // the rows of ListView1
  bool fillingTypeList_ = false;
  // Before the engine: it outlives what the engine's last changes tell.
  kx::ProbeQueue probes_;
  kx::RunEngine engine_;
  DesktopRunReport report_;
  quint64 consoleFile_ = 0;  // the file the console transcript follows: the newest
  QString changeCaption_;    // the button's caption while no run works
  QTimer timeLeftTimer_;
  kx::FollowedFile labelFile_;  // the running file the name and size labels belong to
};
