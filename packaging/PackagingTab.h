#pragma once

#include <QPalette>
#include <QWidget>

#include "packaging/PackagingSession.h"
#include "widgets/DesktopRunReport.h"
#include "widgets/WorkTab.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QGroupBox;
class QTimer;
class TGlobalInfo;
struct KorvexState;
namespace kx {
class LabelButton;
class Dialogs;
class LogReasons;
class Platform;
}  // namespace kx

// Tab 2: the playback medium, the packaging inputs, options, run and log, with the packaging
// animation in Image2; a view of the packaging session.
class PackagingTab : public QWidget, public kx::WorkTab {
  Q_OBJECT
 public:
  // The controls are made by build(): the window builds this tab after it has shown.
  PackagingTab(KorvexState& state, kx::Platform& platform, kx::Dialogs& dialogs, QWidget* parent);
  void build();
  // The language file's texts on the tab's controls (once built).
  void applyTexts(const TGlobalInfo& texts);
  bool built() const { return lblTitle01 != nullptr; }

  // The medium, the input list and the runs, which this tab shows.
  kx::PackagingSession& session() { return session_; }
  const kx::PackagingSession& session() const { return session_; }
  const kx::RunEngine& engine() const { return session_.engine(); }
  bool running() const { return session_.running(); }

  // The settings read at start put on the controls.
  void applySettings(const kx::PackagingSettings& s);
  // The controls as the settings writer sees them.
  kx::PackagingControls controls() const;
  // The files of a drop on this tab; `unusable`: paths that are not valid text, named back
  // when they are files.
  QStringList takeDrop(const QStringList& paths, const QList<QByteArray>& unusable) override;
  // Appends one accepted path as a line of the input list.
  void addInputFile(const QString& path);
  // A path offered to the input list: ".-" names are skipped, unlisted extensions get a message.
  void offerInputFile(const QString& path);
  // The reason a log line whose tool said why carries, for the line at that point of the log's
  // view; empty for other lines.
  QString logReasonAt(const QPoint& viewportPos) const;
  // The lines of the input list as paths, read now.
  QStringList inputPaths() const { return session_.inputPaths(); }
  // A memo's text with its lines joined by CR LF.
  static QString memoText(const QPlainTextEdit* memo);
  // A memo's lines as it holds them.
  static QStringList memoLines(const QPlainTextEdit* memo);

  void btnUsbTypeCheckClick();
  // Starts the run; during a run the button reads "Stop": the running file is finished and no
  // further file starts.
  void btnScrambleStartClick();
  void lblAddInputFileClick();
  void addFilesClick() override { lblAddInputFileClick(); }
  // Esc: as the Stop button, while a run works.
  void stopRun() override;
  void lblClearInputFileClick();
  void lblAddOutputFolderClick();
  void Timer2Timer();
  void chkAutoDetectionClick();
  void lblScrambleLogOutputClick();
  void lblScrambleLogClearClick();
  void mScrambleClick();
  // Without an eject tool on the medium: the disk service unmounts and powers off its drive;
  // a failure is told with the service's reason.
  void mDismaraClick();
  void btnDismaraClick() { mDismaraClick(); }
  // The mounted removable drives changed while Korvex runs: with this tab shown and automatic
  // detection on, the medium is recognised as the button does it, or forgotten when none is left.
  void removableDrivesChanged();
  // The packaging animation into Image2, once at start; the run shows and hides Image2.
  void LoadGifScramble();

 Q_SIGNALS:
  // The window is to close through its normal closing steps.
  void closeRequested();
  // The input list's text changed.
  void inputsChanged();

 private:
  void takeOffer(const kx::PackagingSession::Offer& offer);
  QString warningCaption() const;
  // The controls, named as the layout names them (their object names too).
  QLabel* lblTitle01 = nullptr;
  QPushButton* btnUsbTypeCheck = nullptr;
  QLabel* lblPVIDSerial = nullptr;
  QLabel* lblTitle02 = nullptr;
  QTabWidget* PageControl3 = nullptr;
  QWidget* pageFileSource = nullptr;
  QWidget* pageLogOutput = nullptr;
  QPlainTextEdit* mInputFiles = nullptr;
  kx::LabelButton* lblAddInputFile = nullptr;
  kx::LabelButton* lblClearInputFile = nullptr;
  QPlainTextEdit* mScrnmbleLog = nullptr;
  kx::LogReasons* logReasons_ = nullptr;
  kx::LabelButton* lblScrambleLogOutput = nullptr;
  kx::LabelButton* lblScrambleLogClear = nullptr;
  QLabel* lblTitle03 = nullptr;
  QCheckBox* chkAutoDetection = nullptr;
  QCheckBox* chkTVStream = nullptr;
  QLabel* lblTitle04 = nullptr;
  QGroupBox* GroupBox6 = nullptr;
  QRadioButton* raContent = nullptr;
  QRadioButton* raMyContent = nullptr;
  QRadioButton* raUserSet = nullptr;
  QLineEdit* ediContent = nullptr;
  QLineEdit* ediMyContent = nullptr;
  QLineEdit* ediUserSet = nullptr;
  kx::LabelButton* lblAddOutputFolder = nullptr;
  QPushButton* btnScrambleStart = nullptr;
  QPushButton* btnDismara = nullptr;
  QLabel* Image2 = nullptr;
  QLabel* lblMessage = nullptr;
  QLabel* lblDescriptiont01 = nullptr;
  QLabel* lblDescriptiont02 = nullptr;
  QTimer* Timer2 = nullptr;

  // The medium's folders and identity as a recognition left them, and its message.
  void showMedium(const kx::MediumRecognitionResult& r);
  // The controls as a packaging start reads them.
  kx::PackagingForm form() const;
  void writeLogLine(const QString& line, const QString& reason = {});
  void setMessage(const QString& text);
  void onRunEnded(const QStringList& linesLeft);

  KorvexState& st_;
  kx::Platform& platform_;
  kx::Dialogs& dialogs_;
  QPalette userSetPalette_;
  int messageRight_ = 0;
  kx::PackagingSession session_;
  QString startCaption_;  // the Convert button's caption while no run works
  DesktopRunReport report_;
};
