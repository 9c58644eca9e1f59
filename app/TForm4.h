#pragma once

#include <QByteArray>
#include <QList>
#include <QMainWindow>
#include <QStringList>

#include <chrono>

#include "config/KorvexState.h"

class QAction;
class QMenu;
class QPlainTextEdit;
class QTabWidget;
class QWidget;
class MediaTab;
class PdfTab;
class PackagingTab;
class HelpTab;

namespace kx {
class Dialogs;
class ListStateStore;
class OfferBar;
struct ListState;
class ShowRequestServer;
class Platform;
class TerminationSignals;
class WorkTab;
}  // namespace kx

// The main window: builds the tabs and the menu, and runs the start sequence, closing, tab
// changes and drops, routing each to the tab that handles it.
class TForm4 : public QMainWindow {
  Q_OBJECT
 public:
  // arguments: the command-line arguments after the program name.
  TForm4(kx::Platform& platform, kx::Dialogs& dialogs, const QStringList& arguments, QWidget* parent = nullptr);
  // The arguments as the system gave them, so a file name keeps its bytes.
  TForm4(kx::Platform& platform, kx::Dialogs& dialogs, const QList<QByteArray>& arguments, QWidget* parent = nullptr);
  ~TForm4() override;

  // False when the start ended at the single-instance rule.
  bool started() const { return started_; }

  KorvexState st;
  kx::Platform& platform;
  kx::Dialogs& dialogs;

  QTabWidget* PageControl1 = nullptr;
  MediaTab* TabSheet1 = nullptr;
  PdfTab* TabSheet2 = nullptr;
  PackagingTab* TabSheet6 = nullptr;
  HelpTab* TabSheet5 = nullptr;
  QMenu* mMenu = nullptr;
  QAction* mAddFiles = nullptr;
  QAction* mScramble = nullptr;
  QAction* mExit = nullptr;
  QAction* mDismara = nullptr;
  QWidget* Panel1 = nullptr;
  // The tab in front, and the settings' save flag: -1 saved, 0 the packaging tab was entered.
  int iTabIndex = 0;
  int bSetSaveFlg = -1;
  QPlainTextEdit* Memo1 = nullptr;

  void FormCreate(const QList<QByteArray>& arguments);
  void FormClose();
  // SIGTERM and SIGHUP (a logout, a user's kill) end the program as closing the window does,
  // without a dialog; an ending that hangs is cut short after endingDeadline.
  void endOnSignals(kx::TerminationSignals& endSignals);
  std::chrono::milliseconds endingDeadline{std::chrono::seconds(3)};
  void PageControl1Change(int index);
  void mExitClick();
  // Esc: the run of the tab in front stops as its Stop button stops it; nothing without a run.
  void stopRunInFront();
  // "Add files…": the file dialog for the tab in front, whose list takes the chosen files.
  void mAddFilesClick();
  // The language file's texts on the window; LaterTabs: only on the PDF and packaging tabs,
  // which are built after the window shows.
  enum class TextsFor { Window, LaterTabs };
  void setLableInfo(TextsFor part = TextsFor::Window);
  // Builds the PDF and packaging tabs with their texts, animation and settings, once. The first
  // turn of the event loop does it; anything that needs those tabs earlier calls it first.
  void finishTabs();
  // The drop handler: the paths of one drop, routed by iTabIndex. Paths whose names are
  // not valid text come as bytes in `unusablePaths`; the files they stand for are named
  // in a message instead of being added.
  void WMDropFiles(QStringList paths, const QList<QByteArray>& unusablePaths = {});

  // Shows the window above the others, also when it was minimised: another start asked for it.
  void bringToFront();

  // The state file that keeps the lists across a close, and the bar that offers last time's
  // lists back (none once the user has chosen, or when there was nothing to offer).
  kx::ListStateStore* lists = nullptr;
  kx::OfferBar* offerBar = nullptr;
  // The bar's Restore: last time's rows and list settings come back. Dismiss: they are forgotten.
  void restoreLists();
  void dismissLists();

 protected:
  void closeEvent(QCloseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void buildWindow();
  // The tab in front when it holds a list; none for the help tab.
  kx::WorkTab* tabInFront() const;
  void readCatalogue(const QString& contentType);
  void settingsStepAtStart();
  // Takes this copy's state file, and offers last time's lists back when they hold files.
  void startListState();
  kx::ListState currentLists() const;
  // The message for file names that cannot be used, in the user's language.
  QString unusableNamesMessage(const QStringList& shownNames) const;
  void endOffer();
  // tellUser: a failed save is shown in a message; without it the settings stay as they were.
  bool setSave(bool tellUser = true);
  // Closed: the user closed the window. Signalled: the system asked the program to end, and
  // no dialog may wait for an answer.
  enum class Ending { Closed, Signalled };
  void endProgram(Ending how);

  bool started_ = false;
  bool textsRead_ = false;
  bool settingsRead_ = false;
  bool closed_ = false;
  kx::ShowRequestServer* showRequests_ = nullptr;
};
