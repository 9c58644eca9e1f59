#pragma once

#include <QWidget>
#include <optional>

#include "media/MediaSession.h"
#include "widgets/DesktopRunReport.h"
#include "widgets/WorkTab.h"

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
class ReasonLine;
class FileLog;
class ReportView;
class RowActions;
class Dialogs;
class Platform;
}  // namespace kx

// Tab 0: the conversion selection view, the waiting list and the conversion run, with the
// status animation in Image1; a view of the media session.
class MediaTab : public QWidget, public kx::WorkTab {
  Q_OBJECT
 public:
  MediaTab(KorvexState& state, const kx::Platform& platform, kx::Dialogs& dialogs, QWidget* parent);

  // The conversion types, the waiting list and its runs, which this tab shows.
  kx::MediaSession& session() { return session_; }
  const kx::MediaSession& session() const { return session_; }
  const kx::RunEngine& engine() const { return session_.engine(); }
  QStringList FFMList() const { return session_.FFMList(); }
  bool running() const { return session_.running(); }
  kx::SavedMediaList savedList() const { return session_.savedList(); }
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
  void addToWaitingList(const QString& path, bool dropped) { session_.add(path, dropped); }
  void btnFFMDeleteClick();
  void btnFFMClearClick() { session_.clear(); }
  // "Add files…" and a click on the drop hint: the files chosen in the file dialog join the
  // waiting list as a drop's would, and those the chosen type does not take are named.
  void addFilesClick() override;
  // Starts the run over the waiting list; it goes on from the event loop. During a run the
  // button reads "Stop" and stops it: FFmpeg ends, what it wrote goes, and the files that were
  // converting are waiting again.
  void btnFFMChangeClick();
  // Esc: as the Stop button, while a run works.
  void stopRun() override;
  // The files of a drop on this tab, after the type checks.
  QStringList takeDrop(const QStringList& paths, const QList<QByteArray>& unusable) override;
  // Closing: FFmpeg ends and the output of a conversion that was cut off goes.
  void abortRun() { session_.abort(); }
  // The reason a failed log entry carries, for the line at that point of the log's view;
  // empty for other lines.
  QString logReasonAt(const QPoint& viewportPos) const;

  // The waiting, running and finished animations into Image1; the session's FGIFState names
  // the last one chosen by a state change.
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
  kx::ReasonLine* lblReason = nullptr;  // why the chosen row failed
  QLabel* lblTotals = nullptr;          // the waiting files and their length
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
  // What the session tells, on the controls.
  void followSession();
  // The session's types as the rows of ListView1.
  void showTypes();
  void showChosenType(int index);
  // The files offered, when the chosen type takes files; else why not, in a message.
  std::optional<kx::OfferedFiles> offerFiles(const QList<QByteArray>& paths);
  void setRunControlsEnabled(bool enabled);
  void showAnimation(kx::RunStatus status);
  void onRunStarted();
  void onRunEnded(const QString& summary);
  void showTotals();

  KorvexState& st_;
  const kx::Platform& platform_;
  kx::Dialogs& dialogs_;
  kx::MediaSession session_;
  bool fillingTypeList_ = false;
  DesktopRunReport report_;
  QString changeCaption_;  // the button's caption while no run works
};
