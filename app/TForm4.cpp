#include "app/TForm4.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMenuBar>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScreen>
#include <QShortcut>
#include <QStyleFactory>
#include <QTabWidget>
#include <QTimer>
#include <QTreeWidget>

#include "app/ShowRequests.h"
#include "config/ListStateStore.h"
#include "config/ProgramStart.h"
#include "config/SettingsFile.h"
#include "config/SettingsLocation.h"
#include "config/StartFile.h"
#include "help/HelpTab.h"
#include "media/MediaTab.h"
#include "packaging/PackagingTab.h"
#include "pdf/PdfRules.h"
#include "pdf/PdfTab.h"
#include "platform/DesktopFiles.h"
#include "platform/DesktopSignals.h"
#include "platform/FileSystem.h"
#include "platform/Platform.h"
#include "platform/TerminationSignals.h"
#include "util/DropRules.h"
#include "util/FileNames.h"
#include "util/ProcessRunner.h"
#include "util/TextRules.h"
#include "widgets/Dialogs.h"
#include "widgets/FocusStyle.h"
#include "widgets/OfferBar.h"
#include "widgets/QtTranslations.h"
#include "widgets/Widgets.h"
#include "widgets/WorkTab.h"

namespace {
QList<QByteArray> encodedArguments(const QStringList& arguments) {
  QList<QByteArray> bytes;
  for (const QString& a : arguments) bytes << QFile::encodeName(a);
  return bytes;
}
}  // namespace

TForm4::TForm4(kx::Platform& platform_, kx::Dialogs& dialogs_, const QStringList& arguments, QWidget* parent)
    : TForm4(platform_, dialogs_, encodedArguments(arguments), parent) {}

TForm4::TForm4(kx::Platform& platform_, kx::Dialogs& dialogs_, const QList<QByteArray>& arguments, QWidget* parent)
    : QMainWindow(parent), platform(platform_), dialogs(dialogs_) {
  buildWindow();
  FormCreate(arguments);
}

TForm4::~TForm4() {
  qApp->removeEventFilter(this);
  // The store goes before the tabs: a job that ends as its tab goes must not save lists that
  // are half gone.
  if (lists) lists->close();
  delete lists;
}

void TForm4::buildWindow() {
  // The keyboard focus frame is drawn so that it is plainly seen, on every control.
  if (!dynamic_cast<kx::FocusStyle*>(QApplication::style()))
    QApplication::setStyle(new kx::FocusStyle(QStyleFactory::create(QApplication::style()->name())));
  setWindowTitle(QStringLiteral("Korvex"));
  setFont(kx::pixelFont(11));
  auto* client = new QWidget(this);
  client->setFixedSize(857, 601);
  setCentralWidget(client);

  mMenu = menuBar()->addMenu(QStringLiteral("&Menu"));
  mAddFiles = mMenu->addAction(QStringLiteral("Add files…"));
  mAddFiles->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_O));
  connect(mAddFiles, &QAction::triggered, this, [this] { mAddFilesClick(); });
  mMenu->addSeparator();
  mScramble = mMenu->addAction(QStringLiteral("Scramble"));
  mExit = mMenu->addAction(QStringLiteral("Exit"));
  mDismara = mMenu->addAction(QStringLiteral("Exit && Dismara"));
  connect(mExit, &QAction::triggered, this, [this] { mExitClick(); });

  PageControl1 = kx::place(new QTabWidget(client), 8, 9, 841, 583);
  TabSheet1 = new MediaTab(st, platform, dialogs, nullptr);
  TabSheet2 = new PdfTab(st, platform, dialogs, nullptr);
  TabSheet6 = new PackagingTab(st, platform, dialogs, nullptr);
  connect(mScramble, &QAction::triggered, TabSheet6, [this] {
    finishTabs();
    TabSheet6->mScrambleClick();
  });
  connect(mDismara, &QAction::triggered, TabSheet6, [this] {
    finishTabs();
    TabSheet6->mDismaraClick();
  });
  connect(TabSheet6, &PackagingTab::closeRequested, this, [this] {
    hide();
    close();
  });
  // The rows' Open and Show in folder: what the desktop could not open at all is said.
  connect(&platform.desktopFiles(), &kx::DesktopFiles::cannotOpen, this, [this](const QString& path) {
    const QString words = kx::textOr(st.GlobalInf.get(), &TGlobalInfo::GetCV_Msg_CannotOpen,
                                     QStringLiteral("Nothing on this computer could open this file or its folder: %1"));
    dialogs.message(this, QString(words).replace(QStringLiteral("%1"), QDir::toNativeSeparators(path)));
  });
  TabSheet5 = new HelpTab(st, platform.helpModuleFile(), nullptr);
  kx::addTabs(PageControl1, {{TabSheet1, QStringLiteral("    動画 / オーディオ変換    ")},
                             {TabSheet2, QStringLiteral("    PDF / 画像変換    ")},
                             {TabSheet6, QStringLiteral("    Scrambleパラメタ    ")},
                             {TabSheet5, QStringLiteral("    TAMBORIX    ")}});
  connect(PageControl1, &QTabWidget::currentChanged, this, [this](int i) { PageControl1Change(i); });

  // Below the visible client area: the page counter and the console transcript.
  Panel1 = kx::place(new QWidget(client), 0, 648, 753, 54);
  Panel1->hide();
  Memo1 = new QPlainTextEdit(Panel1);
  Memo1->hide();
  connect(TabSheet1, &MediaTab::consoleCleared, Memo1, &QPlainTextEdit::clear);
  connect(TabSheet1, &MediaTab::consoleOutput, Memo1, &QPlainTextEdit::appendPlainText);

  setFixedSize(sizeHint());
  layout()->setSizeConstraint(QLayout::SetFixedSize);
  kx::pressButtonsOnEnter(this);
  // Esc stops the run of the tab in front, as its Stop button does.
  auto* stop = new QShortcut(QKeySequence(Qt::Key_Escape), this);
  connect(stop, &QShortcut::activated, this, [this] { stopRunInFront(); });
}

kx::WorkTab* TForm4::tabInFront() const { return dynamic_cast<kx::WorkTab*>(PageControl1->widget(iTabIndex)); }

void TForm4::stopRunInFront() {
  if (kx::WorkTab* tab = tabInFront()) tab->stopRun();
}

void TForm4::FormCreate(const QList<QByteArray>& arguments) {
  const kx::StartFile start = kx::startFileOf(arguments.value(0));
  if (kx::trimText(start.givenType).isEmpty() && platform.findProcess(QFileInfo(platform.programFile()).fileName())) {
    // The copy that runs brings its window forward, so starting again is never silent.
    kx::requestShow(platform.showRequestSocket());
    hide();
    platform.exitNow(0);
    return;
  }
  st.lumatoFile = start.mediaFile;
  st.lumatoFileType = start.mediaType;
  kx::setProgramFolders(st, platform);

  // One application-wide filter takes dropped files from every widget of the window, so no
  // control (memo, browser) handles a drop of its own.
  setAcceptDrops(true);
  qApp->installEventFilter(this);

  iTabIndex = 0;

  const QString tmpLanguage = platform.languageName();
  // Qt's standard dialogs and buttons speak the same language as the window.
  kx::installQtTranslations(tmpLanguage, this);
  const kx::StartRead texts = kx::readLanguageFile(st, tmpLanguage);
  textsRead_ = texts.read();
  if (textsRead_)
    setLableInfo();
  else if (texts.exists)
    dialogs.message(this, texts.result.error);

  TabSheet1->readParameterData(QStringLiteral("ALL"));
  TabSheet1->readCommentData(st.sCommandPath);
  TabSheet1->showInitialTexts();

  TabSheet1->showWaitingAtStart();
  {
    const QSignalBlocker block(PageControl1);
    PageControl1->setCurrentIndex(0);
  }
  TabSheet1->fillDefaultOutputFolder();
  if (!st.lumatoFile.isEmpty()) TabSheet1->addToWaitingList(st.lumatoFile, false);
  if (!start.pdf.isEmpty()) {
    finishTabs();
    TabSheet2->addPdf(start.pdf);
    const QSignalBlocker block(PageControl1);
    PageControl1->setCurrentIndex(1);
    iTabIndex = 1;
  }
  if (!start.unusable.isEmpty()) dialogs.message(this, unusableNamesMessage({start.unusable}));
  TabSheet1->setWaitingListColour(!st.lumatoFile.isEmpty());
  settingsStepAtStart();
  st.settingsChanged = [this] { setSave(false); };
  startListState();

  const QRect screen =
      QGuiApplication::primaryScreen() ? QGuiApplication::primaryScreen()->availableGeometry() : QRect();
  if (screen.isValid()) move(screen.center() - rect().center());
  showRequests_ = new kx::ShowRequestServer(this);
  connect(showRequests_, &kx::ShowRequestServer::showRequested, this, [this] { bringToFront(); });
  // A click on the notice at the end of a run brings the window to the front too.
  connect(&platform.desktopSignals(), &kx::DesktopSignals::noticeActivated, this, [this] { bringToFront(); });
  started_ = true;
  // The rest waits for the first turn of the event loop, when the window is on the screen.
  QTimer::singleShot(0, this, [this] {
    finishTabs();
    showRequests_->listen(platform.showRequestSocket());
  });
}

void TForm4::finishTabs() {
  if (TabSheet2->built() && TabSheet6->built()) return;
  // Controls made on a page that is on the screen would stay hidden until it is shown again.
  const auto buildHidden = [](auto* page) {
    const bool visible = page->isVisible();
    if (visible) page->hide();
    page->build();
    if (visible) page->show();
  };
  buildHidden(TabSheet2);
  buildHidden(TabSheet6);
  if (textsRead_) setLableInfo(TextsFor::LaterTabs);
  TabSheet6->LoadGifScramble();
  if (settingsRead_) TabSheet6->applySettings(kx::settingsFromStore(*st.GlobalInf));
}

void TForm4::bringToFront() {
  if (st.closing) return;
  setWindowState((windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
  show();
  raise();
  activateWindow();
}

void TForm4::settingsStepAtStart() {
  const kx::StartRead r = kx::readSettingsFile(st);
  if (!r.exists) return;
  if (!r.result.ok) {
    dialogs.message(this, r.result.error);
    return;
  }
  // They go onto the packaging tab when it is built.
  settingsRead_ = true;
  if (TabSheet6->built()) TabSheet6->applySettings(kx::settingsFromStore(*st.GlobalInf));
}

void TForm4::startListState() {
  lists =
      new kx::ListStateStore(kx::stateFolder(st.programDir, st.userConfigDir), std::chrono::milliseconds(500), this);
  lists->setFormerFolder(kx::unwritableStateFolder(st.programDir, st.userConfigDir));
  const bool offer = kx::offerListsBack(st.GlobalInf ? st.GlobalInf->GetRestore_Lists_Flg() : QString());
  const kx::StateOpening opening = lists->open(offer, {kx::pdfWorkPaths(st.strCurrentPath).workFolder});
  if (!opening.ok) TabSheet1->logNote(opening.error);
  for (const QString& line : opening.logLines) TabSheet1->logNote(line);
  connect(lists, &kx::ListStateStore::saveFailed, this, [this](const QString& message) {
    TabSheet1->logNote(QStringLiteral("The list state could not be saved: ") + message);
  });
  if (!lists->ready()) return;
  lists->setListSource([this] { return currentLists(); });
  // A run records what its files write before their tools start; once the slot is let go
  // (the window closed) nothing is recorded any more.
  // Jobs keep copies of these beyond the window's own end (a run cut off as it closes).
  const QPointer<kx::ListStateStore> store(lists);
  st.leftovers.record = [store](kx::LeftoverKind kind, const QString& path) {
    if (store && store->ready()) store->recordLeftover(kind, path);
  };
  st.leftovers.forget = [store](const QString& path) {
    if (store && store->ready()) store->forgetLeftover(path);
  };
  for (const kx::WorkList* list : {&TabSheet1->engine().list(), &TabSheet2->engine().list()})
    connect(list, &kx::WorkList::itemsChanged, lists, [this] { lists->listsChanged(); });
  connect(TabSheet6, &PackagingTab::inputsChanged, lists, [this] { lists->listsChanged(); });
  if (!lists->offering()) return;
  offerBar = new kx::OfferBar(this);
  const TGlobalInfo* texts = st.GlobalInf.get();
  QString line =
      kx::textOr(texts, &TGlobalInfo::GetCV_Offer_Lists, QStringLiteral("%1 files from last time were not converted."));
  if (!opening.movedFrom.isEmpty())
    line += QLatin1Char(' ') + kx::textOr(texts, &TGlobalInfo::GetCV_Offer_Moved,
                                          QStringLiteral("They cannot be kept where they were, so from now on "
                                                         "they are kept in your own settings folder."));
  offerBar->setTexts(line, kx::textOr(texts, &TGlobalInfo::GetCV_Offer_Restore, QStringLiteral("Restore")),
                     kx::textOr(texts, &TGlobalInfo::GetCV_Offer_Dismiss, QStringLiteral("Dismiss")));
  offerBar->setCount(lists->offeredCount());
  addToolBar(Qt::TopToolBarArea, offerBar);
  connect(offerBar, &kx::OfferBar::restoreClicked, this, [this] { restoreLists(); });
  connect(offerBar, &kx::OfferBar::dismissClicked, this, [this] { dismissLists(); });
}

QString TForm4::unusableNamesMessage(const QStringList& shownNames) const {
  return kx::unusableNamesMessage(shownNames,
                                  kx::textOr(st.GlobalInf.get(), &TGlobalInfo::GetCV_Msg_UnusableNames, {}));
}

kx::ListState TForm4::currentLists() const {
  kx::ListState s;
  s.media = TabSheet1->savedList();
  s.pdf = TabSheet2->savedList();
  if (TabSheet6->built()) s.packaging = TabSheet6->session().savedList();
  return s;
}

void TForm4::restoreLists() {
  if (!lists || !lists->offering()) return;
  finishTabs();
  const kx::ListState back = kx::listsToRestore(
      lists->offered(), [](const QString& path) { return QFileInfo::exists(path); },
      kx::textOr(st.GlobalInf.get(), &TGlobalInfo::GetCV_Why_Gone, kx::defaultGoneText()));
  TabSheet1->restoreList(back.media);
  TabSheet2->restoreList(back.pdf);
  for (const kx::SavedRow& row : back.packaging.rows) TabSheet6->addInputFile(row.path);
  lists->restore();
  endOffer();
}

void TForm4::dismissLists() {
  if (!lists || !lists->offering()) return;
  lists->dismiss();
  endOffer();
}

void TForm4::endOffer() {
  if (!offerBar) return;
  removeToolBar(offerBar);
  offerBar->deleteLater();
  offerBar = nullptr;
}

bool TForm4::setSave(bool tellUser) {
  finishTabs();
  kx::PackagingControls controls = TabSheet6->controls();
  if (st.GlobalInf) {
    controls.addFilesFolders[0] = st.GlobalInf->GetAddFiles_Folder_Media();
    controls.addFilesFolders[1] = st.GlobalInf->GetAddFiles_Folder_Pdf();
    controls.addFilesFolders[2] = st.GlobalInf->GetAddFiles_Folder_Packaging();
  }
  const kx::SaveResult r = kx::saveSettings(st.programDir, st.userConfigDir, controls);
  if (!r.ok) {
    if (tellUser) dialogs.message(this, r.error);
    return false;
  }
  if (r.written) bSetSaveFlg = -1;
  return true;
}

void TForm4::FormClose() { endProgram(Ending::Closed); }

void TForm4::endOnSignals(kx::TerminationSignals& endSignals) {
  const auto end = [this, &endSignals] {
    // A further signal while the program ends lets that ending go on.
    if (closed_) return;
    // A logout waits for no one: should the ending hang, the signal ends the program after all,
    // and the next start removes what is left.
    endSignals.endAnywayAfter(endingDeadline);
    endProgram(Ending::Signalled);
  };
  connect(&endSignals, &kx::TerminationSignals::received, this, end);
  // One that came during the start (while a message waited for the user) is answered now.
  if (endSignals.came()) QTimer::singleShot(0, this, end);
}

void TForm4::endProgram(Ending how) {
  if (closed_) return;
  closed_ = true;
  setSave(how == Ending::Closed);
  // Runs that end now tell the desktop nothing more.
  st.closing = true;
  if (lists && lists->ready()) {
    // The lists are kept as they stand before the runs end: a file cut off now is waiting
    // again at the next start, not failed.
    const kx::ListState last = currentLists();
    lists->setListSource([last] { return last; });
    lists->listsChanged();
    lists->flush();
  }
  // FFmpeg and pdftocairo end with Korvex; a packaging tool finishes the file it writes. The
  // engines wait for the ended tools, so their partial outputs and the PDF working folder are
  // removed before the process ends.
  TabSheet1->abortRun();
  TabSheet2->abortRun();
  // What the ended tools still hold stays recorded, so the next start removes it.
  if (lists) lists->close();
  hide();
  platform.desktopSignals().programEnding();
  platform.exitNow(0);
}

void TForm4::closeEvent(QCloseEvent* event) {
  FormClose();
  event->accept();
}

void TForm4::mExitClick() { close(); }

void TForm4::mAddFilesClick() {
  finishTabs();
  if (kx::WorkTab* tab = tabInFront()) tab->addFilesClick();
}

void TForm4::PageControl1Change(int index) {
  finishTabs();
  iTabIndex = index;
  // The help tab has no list to add files to.
  mAddFiles->setEnabled(PageControl1->widget(index) != TabSheet5);
  if (index == 2) {
    bSetSaveFlg = 0;
    return;
  }
  if (bSetSaveFlg == 0) setSave();
}

bool TForm4::eventFilter(QObject* watched, QEvent* event) {
  const QEvent::Type t = event->type();
  if (t != QEvent::DragEnter && t != QEvent::DragMove && t != QEvent::Drop) return false;
  auto* w = qobject_cast<QWidget*>(watched);
  if (!w || w->window() != this) return false;
  auto* drop = static_cast<QDropEvent*>(event);
  const QMimeData* mime = drop->mimeData();
  if (!mime || !mime->hasUrls()) return false;
  const std::optional<kx::DroppedPaths> dropped = kx::localDropPaths(mime->urls());
  if (!dropped) return false;
  drop->setDropAction(Qt::CopyAction);
  drop->accept();
  if (t == QEvent::Drop) WMDropFiles(dropped->paths, dropped->unusable);
  return true;
}

void TForm4::WMDropFiles(QStringList paths, const QList<QByteArray>& unusablePaths) {
  finishTabs();
  kx::sortDroppedPaths(paths);
  // The files of the drop that the tab would take but whose names cannot be used.
  kx::WorkTab* tab = tabInFront();
  const QStringList unusable = tab ? tab->takeDrop(paths, unusablePaths) : QStringList();
  if (!unusable.isEmpty()) dialogs.message(this, unusableNamesMessage(unusable));
}
