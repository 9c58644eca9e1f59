#pragma once

#include <QWidget>
#include <vector>

#include "widgets/DesktopRunReport.h"
#include "media/Catalogue.h"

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
class QTreeWidgetItem;
struct KorvexState;
namespace kx {
class ClickLabel;
class Dialogs;
class Platform;
}  // namespace kx

// Tab 0: the conversion selection view, the waiting list and the conversion run, with the
// status animation in Image1.
class MediaTab : public QWidget {
  Q_OBJECT
 public:
  MediaTab(KorvexState& state, const kx::Platform& platform, kx::Dialogs& dialogs, QWidget* parent);

  QComboBox* ComboBox1 = nullptr;
  QTreeWidget* ListView1 = nullptr;
  QGroupBox* GroupBox4 = nullptr;
  QRadioButton* raFFMSame = nullptr;
  QRadioButton* raFFMMyContent = nullptr;
  QLineEdit* ediFFMUserPath = nullptr;
  kx::ClickLabel* Label1 = nullptr;
  QTextEdit* mComment = nullptr;
  QTextEdit* mDescription = nullptr;
  QTabWidget* PageControl2 = nullptr;
  QWidget* TabSheet3 = nullptr;
  QWidget* TabSheet4 = nullptr;
  QTreeWidget* ListView2 = nullptr;
  QPlainTextEdit* mLog = nullptr;
  QLabel* lblDAndD = nullptr;
  QPushButton* btnFFMDelete = nullptr;
  QPushButton* btnFFMClear = nullptr;
  QPushButton* btnFFMChange = nullptr;
  QLabel* Image1 = nullptr;
  QProgressBar* ProgressBar1 = nullptr;
  QLabel* lblFN = nullptr;
  QLabel* lblSize = nullptr;
  QLabel* lblPer = nullptr;

  // The chosen conversion type (the L values).
  kx::ConversionEntry selected;

  // Catalogue and comment file into the type list; the caller empties the list first.
  void readParameterData(const QString& contentType);
  void readCommentData(const QString& path);
  void clearTypeList();
  // The start texts of the description and comment boxes.
  void showInitialTexts();
  void setWaitingListColour(bool typeChosen);

  void ComboBox1Change();
  void ListView1Change();
  void raFFMMyContentClick();
  void Label1Click();
  void PageControl2Change(int index);
  // Adds one row with "Waiting..." and its path; dropped files bring the waiting animation back.
  void addToWaitingList(const QString& path, bool dropped);
  void btnFFMDeleteClick();
  void btnFFMClearClick();
  void btnFFMChangeClick();
  // Closing: the output of a conversion that was cut off goes, so nothing incomplete stays.
  void removePartialOutput();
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

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 Q_SIGNALS:
  // FFmpeg's console output of a conversion, for the window's transcript: cleared when a
  // conversion starts, then chunk by chunk.
  void consoleCleared();
  void consoleOutput(const QString& chunk);

 private:
  void buildControls();
  void clearWaitingList();
  // Converts one waiting row; true when it ended "Finished".
  bool convertRow(int position, const QString& exePath);
  void logInsertFirst(const QString& line);
  // Replaces the newest log line; a failure's reason goes with it as its tooltip.
  void logReplaceFirst(const QString& line, const QString& reason);
  QTreeWidgetItem* waitingRowWithId(quint64 id) const;

  KorvexState& st_;
  const kx::Platform& platform_;
  kx::Dialogs& dialogs_;
  std::vector<kx::ConversionEntry> entries_;  // the rows of ListView1
  bool fillingTypeList_ = false;
  quint64 lastRowId_ = 0;
  QString partialOutput_;  // the incomplete output while FFmpeg writes it
  DesktopRunReport report_;
};
