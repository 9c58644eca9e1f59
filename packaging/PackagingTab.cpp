/*
 * Holds the packaging tab's widgets, which build() creates once, and the handlers that turn what
 * the user does into calls on its PackagingSession. The constructor connects the session's and
 * engine's signals. Each finished file adds a log line, each message updates the right-aligned
 * status label, and the end of a run restores the start button and puts the lines still left back
 * into the input list. The session reads the input editor's lines through a callback set in
 * build(). The Convert button starts or stops runs: the session checks the form, the tab acts on
 * the Stop code, asks any question, then starts and shows the stop caption. Medium recognition,
 * drops, log saving, the folder choice and the menu's tool and eject actions likewise call the
 * session first, then show any message it returns.
 */
#include "packaging/PackagingTab.h"

#include <QCheckBox>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTextBlock>
#include <QTimer>

#include "config/KorvexState.h"
#include "packaging/LogFile.h"
#include "packaging/MediumCommands.h"
#include "packaging/MediumRecognition.h"
#include "packaging/PackagingJob.h"
#include "packaging/ScrambleCommand.h"
#include "platform/DiskService.h"
#include "platform/FileSystem.h"
#include "platform/Platform.h"
#include "run/RunNotice.h"
#include "util/DropRules.h"
#include "util/FileNames.h"
#include "util/TextRules.h"
#include "widgets/Dialogs.h"
#include "widgets/GifLoader.h"
#include "widgets/LogReasons.h"
#include "widgets/TextBinding.h"
#include "widgets/Widgets.h"

using kx::place;
using kx::placeCaption;

namespace {
// Makes a clickable label, underlined on request, for the list and folder links.
kx::LabelButton* linkLabel(const QString& text, QWidget* parent, bool underline) {
  auto* l = new kx::LabelButton(text, parent);
  if (underline) {
    QFont f = l->font();
    f.setUnderline(true);
    l->setFont(f);
  }
  return l;
}
}  // namespace

PackagingTab::PackagingTab(KorvexState& state, kx::Platform& platform, kx::Dialogs& dialogs, QWidget* parent)
    : QWidget(parent),
      st_(state),
      platform_(platform),
      dialogs_(dialogs),
      session_(state, platform),
      report_(state, platform.desktopSignals(), *this, session_.engine()) {
  // Connected at construction, while the widgets these handlers use are made later, in build().
  connect(&session_.engine(), &kx::RunEngine::fileEnded, this,
          [this](quint64, const kx::JobEnd& end) { writeLogLine(end.logLine, end.reason); });
  connect(&session_, &kx::PackagingSession::runEnded, this, &PackagingTab::onRunEnded);
  connect(&session_, &kx::PackagingSession::message, this, &PackagingTab::setMessage);
  // Its handler stops it, so it fires once, one second after start().
  Timer2 = new QTimer(this);
  Timer2->setObjectName(QStringLiteral("Timer2"));
  Timer2->setInterval(1000);
  connect(Timer2, &QTimer::timeout, this, [this] { Timer2Timer(); });
}

void PackagingTab::build() {
  // Returns at once when the widgets exist, so the controls are made and connected only once.
  if (built()) return;
  const QFont font13 = kx::pixelFont(13);
  lblTitle01 = new QLabel(QStringLiteral("1.特定のUSBメモリで再生できるコンテンツを作成します。"), this);
  btnUsbTypeCheck = place(new QPushButton(QStringLiteral("再生するUSBメモリの認識"), this), 70, 44, 233, 25);
  lblPVIDSerial = place(new QLabel(this), 336, 50);
  // Plain text: a serial is shown as it stands, "&" and markup included.
  lblPVIDSerial->setTextFormat(Qt::PlainText);
  lblTitle02 = new QLabel(QStringLiteral("2.変換する元ファイルをドラッグ＆ドロップで追加して下さい。"), this);

  PageControl3 = place(new QTabWidget(this), 70, 103, 571, 130);
  pageFileSource = new QWidget;
  pageLogOutput = new QWidget;
  kx::addTabs(PageControl3, {{pageFileSource, QStringLiteral("    元ファイル    ")},
                             {pageLogOutput, QStringLiteral("    変換履歴    ")}});
  mInputFiles = place(new QPlainTextEdit(pageFileSource), 0, 0, 500, 96);
  connect(mInputFiles, &QPlainTextEdit::textChanged, this, &PackagingTab::inputsChanged);
  lblAddInputFile = place(linkLabel(QStringLiteral("+ "), pageFileSource, false), 512, 8);
  lblClearInputFile = place(linkLabel(QStringLiteral("Clear"), pageFileSource, true), 512, 40);
  mScrnmbleLog = place(new QPlainTextEdit(pageLogOutput), 0, 0, 500, 96);
  logReasons_ = new kx::LogReasons(mScrnmbleLog);
  lblScrambleLogOutput = place(linkLabel(QStringLiteral("Output"), pageLogOutput, true), 512, 8);
  lblScrambleLogClear = place(linkLabel(QStringLiteral("Clear"), pageLogOutput, true), 512, 40);
  for (QPlainTextEdit* memo : {mInputFiles, mScrnmbleLog}) {
    memo->setTabChangesFocus(true);
    memo->setLineWrapMode(QPlainTextEdit::NoWrap);
    memo->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  }

  lblTitle03 = new QLabel(QStringLiteral("3.暗号化処理"), this);
  chkAutoDetection = place(new QCheckBox(QStringLiteral("自動判別"), this), 70, 278, 537, 20);
  chkAutoDetection->setChecked(true);
  chkTVStream =
      place(new QCheckBox(QStringLiteral("non-stop video　(映像の停止・先送り等の禁止)"), this), 70, 308, 537, 20);
  lblTitle04 = new QLabel(QStringLiteral("4.変換ファイルの出力先選択"), this);
  for (QLabel* l : {lblTitle01, lblTitle02, lblTitle03, lblTitle04}) l->setFont(font13);
  placeCaption(lblTitle01, 56, 21);
  placeCaption(lblTitle02, 56, 81);
  placeCaption(lblTitle03, 56, 250);
  placeCaption(lblTitle04, 56, 346);

  GroupBox6 = place(new QGroupBox(this), 70, 368, 537, 113);
  raContent = placeCaption(new QRadioButton(QStringLiteral("USB標準フォルダ　　"), GroupBox6), 12, 14);
  raContent->setChecked(true);
  raMyContent = placeCaption(new QRadioButton(QStringLiteral("USB作業フォルダ "), GroupBox6), 12, 46);
  raUserSet = place(new QRadioButton(GroupBox6), 12, 80, 16, 17);
  ediContent = place(new QLineEdit(GroupBox6), 150, 12, 370, 21);
  ediMyContent = place(new QLineEdit(GroupBox6), 150, 44, 370, 21);
  for (QLineEdit* e : {ediContent, ediMyContent}) {
    e->setReadOnly(true);
    e->setFrame(false);
  }
  ediUserSet = place(new QLineEdit(GroupBox6), 32, 78, 460, 21);
  lblAddOutputFolder = place(linkLabel(QStringLiteral(" + "), GroupBox6, false), 498, 80);
  lblAddOutputFolder->setToolTip(QStringLiteral("Choose a folder"));

  btnScrambleStart = place(new QPushButton(QStringLiteral("Convert"), this), 662, 370, 137, 47);
  btnDismara = place(new QPushButton(QStringLiteral("Exit && Dismara"), this), 662, 435, 137, 47);
  Image2 = place(new QLabel(this), 683, 126, 101, 101);
  Image2->setScaledContents(true);
  kx::fillLikeItsTabPage(Image2);
  Image2->hide();
  lblMessage = place(new QLabel(this), 781, 252);
  lblMessage->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  lblMessage->setTextFormat(Qt::PlainText);
  // The right edge as first placed; setMessage keeps every later text flush with it.
  messageRight_ = lblMessage->geometry().right();
  lblDescriptiont01 = new QLabel(QStringLiteral("変換されたファイルはLumatoで再生して下さい。"), this);
  lblDescriptiont02 = new QLabel(QStringLiteral("LumatoはContentフォルダを再生します。"), this);
  for (QLabel* l : {lblDescriptiont01, lblDescriptiont02}) l->setFont(kx::pixelFont(11));
  placeCaption(lblDescriptiont01, 56, 498);
  placeCaption(lblDescriptiont02, 56, 522);

  // The normal palette is kept, so the red text of a missing folder can be undone once the folder
  // is ready.
  userSetPalette_ = ediUserSet->palette();
  kx::nameControls({{lblTitle01, "lblTitle01"},
                    {btnUsbTypeCheck, "btnUsbTypeCheck"},
                    {lblPVIDSerial, "lblPVIDSerial"},
                    {lblTitle02, "lblTitle02"},
                    {PageControl3, "PageControl3"},
                    {pageFileSource, "pageFileSource"},
                    {pageLogOutput, "pageLogOutput"},
                    {mInputFiles, "mInputFiles"},
                    {lblAddInputFile, "lblAddInputFile"},
                    {lblClearInputFile, "lblClearInputFile"},
                    {mScrnmbleLog, "mScrnmbleLog"},
                    {lblScrambleLogOutput, "lblScrambleLogOutput"},
                    {lblScrambleLogClear, "lblScrambleLogClear"},
                    {lblTitle03, "lblTitle03"},
                    {chkAutoDetection, "chkAutoDetection"},
                    {chkTVStream, "chkTVStream"},
                    {lblTitle04, "lblTitle04"},
                    {GroupBox6, "GroupBox6"},
                    {raContent, "raContent"},
                    {raMyContent, "raMyContent"},
                    {raUserSet, "raUserSet"},
                    {ediContent, "ediContent"},
                    {ediMyContent, "ediMyContent"},
                    {ediUserSet, "ediUserSet"},
                    {lblAddOutputFolder, "lblAddOutputFolder"},
                    {btnScrambleStart, "btnScrambleStart"},
                    {btnDismara, "btnDismara"},
                    {Image2, "Image2"},
                    {lblMessage, "lblMessage"},
                    {lblDescriptiont01, "lblDescriptiont01"},
                    {lblDescriptiont02, "lblDescriptiont02"}});
  kx::nameForScreenReaders({{mInputFiles, "Source Files"},
                            {mScrnmbleLog, "History"},
                            {lblAddInputFile, "Add files…"},
                            {ediContent, "USB standard folder"},
                            {ediMyContent, "USB work folder"},
                            {raUserSet, "Other folder"},
                            {ediUserSet, "Other folder"},
                            {lblAddOutputFolder, "Choose a folder"}});
  // The animation shows only while a run works.
  Image2->setAccessibleName(kx::runStatusName(kx::RunStatus::Running));
  // Tab goes from each output choice to its folder.
  kx::setTabOrder({raContent, ediContent, raMyContent, ediMyContent, raUserSet, ediUserSet, lblAddOutputFolder});

  // Every change of the box counts: a click, the keyboard, or the settings at start.
  connect(chkAutoDetection, &QCheckBox::toggled, this, [this] { chkAutoDetectionClick(); });
  // A run reads both as it comes to each file.
  for (QCheckBox* box : {chkAutoDetection, chkTVStream})
    connect(box, &QCheckBox::toggled, this,
            [this] { session_.setRunChoice(chkAutoDetection->isChecked(), chkTVStream->isChecked()); });
  // The session reads the editor each time it needs the lines, so it never holds a stale copy.
  session_.readInputLinesFrom([this] { return memoLines(mInputFiles); });
  connect(btnUsbTypeCheck, &QPushButton::clicked, this, [this] { btnUsbTypeCheckClick(); });
  connect(btnScrambleStart, &QPushButton::clicked, this, [this] { btnScrambleStartClick(); });
  connect(btnDismara, &QPushButton::clicked, this, [this] { btnDismaraClick(); });
  connect(lblAddInputFile, &kx::LabelButton::clicked, this, [this] { lblAddInputFileClick(); });
  connect(lblClearInputFile, &kx::LabelButton::clicked, this, [this] { lblClearInputFileClick(); });
  connect(lblAddOutputFolder, &kx::LabelButton::clicked, this, [this] { lblAddOutputFolderClick(); });
  connect(lblScrambleLogOutput, &kx::LabelButton::clicked, this, [this] { lblScrambleLogOutputClick(); });
  connect(lblScrambleLogClear, &kx::LabelButton::clicked, this, [this] { lblScrambleLogClearClick(); });
  // A stick plugged in or pulled out while the tab is shown is recognised without the button.
  kx::DiskService& disks = platform_.diskService();
  connect(&disks, &kx::DiskService::removableDrivesChanged, this, [this] { removableDrivesChanged(); });
  // Watching starts only after the connection is made, so no change goes unseen.
  disks.watchRemovableDrives();
}

void PackagingTab::applyTexts(const TGlobalInfo& g) {
  if (!built()) return;
  kx::applyTexts(g, {
                        {&TGlobalInfo::GetCV_Tab4_lbl_Title01, kx::labelOf(lblTitle01)},
                        {&TGlobalInfo::GetCV_Tab4_btn_UsbCheck, kx::captionOf(btnUsbTypeCheck)},
                        {&TGlobalInfo::GetCV_Tab4_lbl_Title02, kx::labelOf(lblTitle02), true},
                        {&TGlobalInfo::GetCV_Tab4_tab1_Title, kx::tabOf(PageControl3, 0), true},
                        {&TGlobalInfo::GetCV_Tab4_tab2_Title, kx::tabOf(PageControl3, 1), true},
                        {&TGlobalInfo::GetCV_Tab4_lbl_Title03, kx::labelOf(lblTitle03)},
                        {&TGlobalInfo::GetCV_Tab4_chk_AutoDetection, kx::choiceOf(chkAutoDetection)},
                        {&TGlobalInfo::GetCV_Tab4_chk_Stream_Protection, kx::choiceOf(chkTVStream)},
                        {&TGlobalInfo::GetCV_Tab4_lbl_Title04, kx::labelOf(lblTitle04)},
                        {&TGlobalInfo::GetCV_Tab4_ra_Content, kx::choiceOf(raContent)},
                        {&TGlobalInfo::GetCV_Tab4_ra_MyContent, kx::choiceOf(raMyContent)},
                        {&TGlobalInfo::GetCV_Tab4_ra_UserSet, kx::choiceOf(raUserSet)},
                        {&TGlobalInfo::GetCV_Tab4_lbl_Descriptiont01, kx::labelOf(lblDescriptiont01)},
                        {&TGlobalInfo::GetCV_Tab4_lbl_Descriptiont02, kx::labelOf(lblDescriptiont02)},
                        {&TGlobalInfo::GetCV_Tab4_btn_Start, kx::captionOf(btnScrambleStart)},
                        {&TGlobalInfo::GetCV_M_Dismara, kx::plainCaptionOf(btnDismara)},
                        {&TGlobalInfo::GetCV_Tab4_lbl_Clear, kx::labelOf(lblClearInputFile)},
                        {&TGlobalInfo::GetCV_Tab4_lbl_Clear, kx::labelOf(lblScrambleLogClear)},
                        {&TGlobalInfo::GetCV_Tab4_lbl_Output, kx::labelOf(lblScrambleLogOutput)},
                        // Names for a screen reader: the caption that stands for the control
                        // elsewhere (its tab, its choice, the menu item that does the same).
                        {&TGlobalInfo::GetCV_Tab4_tab1_Title, kx::accessibleNameOf(mInputFiles)},
                        {&TGlobalInfo::GetCV_Tab4_tab2_Title, kx::accessibleNameOf(mScrnmbleLog)},
                        {&TGlobalInfo::GetCV_M_AddFiles, kx::accessibleNameOf(lblAddInputFile)},
                        {&TGlobalInfo::GetCV_Tab4_ra_Content, kx::accessibleNameOf(ediContent)},
                        {&TGlobalInfo::GetCV_Tab4_ra_MyContent, kx::accessibleNameOf(ediMyContent)},
                        // The choice's own caption, when the file gives one, names both.
                        {&TGlobalInfo::GetCV_Acc_OtherFolder, kx::accessibleNameOf(raUserSet)},
                        {&TGlobalInfo::GetCV_Acc_OtherFolder, kx::accessibleNameOf(ediUserSet)},
                        {&TGlobalInfo::GetCV_Tab4_ra_UserSet, kx::accessibleNameOf(raUserSet)},
                        {&TGlobalInfo::GetCV_Tab4_ra_UserSet, kx::accessibleNameOf(ediUserSet)},
                        {&TGlobalInfo::GetCV_Acc_ChooseFolder, kx::accessibleNameOf(lblAddOutputFolder)},
                        {&TGlobalInfo::GetCV_Acc_ChooseFolder, kx::toolTipOf(lblAddOutputFolder)},
                    });
}

void PackagingTab::chkAutoDetectionClick() {
  // Non-stop video is only offered while automatic detection is on.
  chkTVStream->setEnabled(chkAutoDetection->isChecked());
  // Turning automatic detection off also clears non-stop video; turning it back on does not
  // restore it.
  if (!chkAutoDetection->isChecked()) chkTVStream->setChecked(false);
}

void PackagingTab::applySettings(const kx::PackagingSettings& s) {
  session_.applySettings(s);
  chkAutoDetection->setChecked(s.autoDetection);
  chkTVStream->setEnabled(s.tvStreamEnabled);
  chkTVStream->setChecked(s.tvStreamChecked);
  // 2 chooses the work folder, 3 the user folder with its saved text, and any other value the
  // standard folder.
  if (s.savePathType == 2) {
    raMyContent->setChecked(true);
  } else if (s.savePathType == 3) {
    raUserSet->setChecked(true);
    ediUserSet->setText(s.userFolder);
  } else {
    raContent->setChecked(true);
  }
}

kx::PackagingControls PackagingTab::controls() const {
  kx::PackagingControls c;
  c.autoDetection = chkAutoDetection->isChecked();
  c.tvStream = chkTVStream->isChecked();
  // The reverse of applySettings' mapping: 1, 2 or 3 for the checked choice, and 0 when none is
  // checked.
  c.savePathType = raContent->isChecked() ? 1 : raMyContent->isChecked() ? 2 : raUserSet->isChecked() ? 3 : 0;
  c.userFolder = ediUserSet->text();
  return c;
}

// Adds the line without offer()'s checks.
void PackagingTab::addInputFile(const QString& path) { mInputFiles->appendPlainText(session_.lineFor(path)); }

void PackagingTab::offerInputFile(const QString& path) { takeOffer(session_.offer(path)); }

void PackagingTab::takeOffer(const kx::PackagingSession::Offer& offer) {
  // Null, not empty, marks "no line": a refusal or a quietly skipped file adds nothing.
  if (!offer.line.isNull()) mInputFiles->appendPlainText(offer.line);
  if (!offer.refusal.isEmpty()) dialogs_.message(this, offer.refusal);
}

// Joined with CR LF, the same break the session's messages use.
QString PackagingTab::memoText(const QPlainTextEdit* memo) { return memoLines(memo).join(QStringLiteral("\r\n")); }

QStringList PackagingTab::memoLines(const QPlainTextEdit* memo) {
  QStringList lines;
  // Each text block is one line, so a trailing line break gives a final empty line.
  for (QTextBlock b = memo->document()->begin(); b.isValid(); b = b.next()) lines << b.text();
  return lines;
}

void PackagingTab::showMedium(const kx::MediumRecognitionResult& r) {
  // An unrecognised medium clears both folders and the identity, so a later check finds empty
  // medium folders.
  if (r.recognised()) {
    ediContent->setText(r.contentFolder);
    ediMyContent->setText(r.workFolder);
    kx::setLabelText(lblPVIDSerial, r.identity);
  } else {
    ediContent->clear();
    ediMyContent->clear();
    lblPVIDSerial->clear();
  }
  // Any message is shown whether or not the medium was recognised.
  if (!r.message.isEmpty()) dialogs_.message(this, r.message);
}

void PackagingTab::btnUsbTypeCheckClick() { showMedium(session_.recogniseByButton()); }

void PackagingTab::removableDrivesChanged() {
  // The session decides from the tab's visibility and the detection box whether anything is to be
  // shown; nullopt means nothing.
  if (const auto r = session_.drivesChanged(isVisible(), chkAutoDetection->isChecked())) showMedium(*r);
}

void PackagingTab::writeLogLine(const QString& line, const QString& reason) {
  // A log of only whitespace is emptied first, so the first real line starts at the top.
  if (kx::trimText(memoText(mScrnmbleLog)).isEmpty()) mScrnmbleLog->clear();
  QTextCursor end(mScrnmbleLog->document());
  end.movePosition(QTextCursor::End);
  // A new block only follows existing text, so the log never begins with an empty line.
  if (!mScrnmbleLog->document()->isEmpty()) end.insertBlock(QTextBlockFormat(), QTextCharFormat());
  // A line whose tool said why carries that as its tooltip.
  end.insertText(line, kx::LogReasons::lineFormat(reason == line ? QString() : reason));
  // The newest line is the one to see, also when the user had scrolled up.
  mScrnmbleLog->moveCursor(QTextCursor::End);
  mScrnmbleLog->ensureCursorVisible();
}

void PackagingTab::setMessage(const QString& text) {
  // Right-aligned and fitted to its text: the label grows to the left.
  lblMessage->setText(text);
  lblMessage->adjustSize();
  // x = right - width + 1 keeps the right edge fixed; with a right edge of 880 and width 100, x
  // becomes 781 and QRect::right() is again 880.
  lblMessage->move(messageRight_ - lblMessage->width() + 1, lblMessage->y());
}

kx::PackagingForm PackagingTab::form() const {
  kx::PackagingForm f;
  // None when no output choice is checked.
  f.output = raContent->isChecked()     ? kx::PackagingOutput::MediumContent
             : raMyContent->isChecked() ? kx::PackagingOutput::MediumWork
             : raUserSet->isChecked()   ? kx::PackagingOutput::UserFolder
                                        : kx::PackagingOutput::None;
  f.contentFolder = ediContent->text();
  f.workFolder = ediMyContent->text();
  f.userFolder = ediUserSet->text();
  f.autoDetection = chkAutoDetection->isChecked();
  f.inputText = memoText(mInputFiles);
  f.logText = memoText(mScrnmbleLog);
  return f;
}

void PackagingTab::btnScrambleStartClick() {
  // During a run the button stops it: no further file starts, and the button stays disabled until
  // the run ends.
  if (session_.running()) {
    session_.stop();
    btnScrambleStart->setEnabled(false);
    return;
  }
  using Stop = kx::PackagingStartCheck::Stop;
  const kx::PackagingStartCheck check = session_.check(form());
  // These three steps apply even when the check stops below.
  if (check.userFolderReady) ediUserSet->setPalette(userSetPalette_);
  if (check.clearLog) mScrnmbleLog->clear();
  if (check.recognition) showMedium(*check.recognition);
  switch (check.stop) {
    // The missing folder turns red with the caret at its end, then falls through to take the focus
    // as a blank folder does.
    case Stop::UserFolderMissing: {
      QPalette red = userSetPalette_;
      red.setColor(QPalette::Text, Qt::red);
      ediUserSet->setPalette(red);
      ediUserSet->setCursorPosition(int(ediUserSet->text().size()));
    }
      [[fallthrough]];
    case Stop::UserFolderBlank:
      ediUserSet->setFocus();
      return;
    case Stop::NoInputs:
      mInputFiles->clear();
      PageControl3->setCurrentIndex(0);
      mInputFiles->setFocus();
      dialogs_.message(this, check.message);
      return;
    case Stop::NoMediumFolder:
      (raContent->isChecked() ? ediContent : ediMyContent)->setFocus();
      dialogs_.message(this, check.message);
      return;
    case Stop::NoTool:
      dialogs_.message(this, check.message);
      return;
    case Stop::None:
      break;
  }
  // Answering no returns without starting; the recognition made by the check stays with the
  // session until the next check or start.
  if (!check.question.isEmpty() && !dialogs_.askYesNo(this, warningCaption(), check.question)) return;
  // The form is read again after the question; start fails when a run is already going.
  if (!session_.start(form()).started) return;
  // The animation shows only when the run has items.
  if (session_.engine().count() > 0) Image2->show();
  // The start caption is kept so onRunEnded can restore it.
  startCaption_ = btnScrambleStart->text();
  btnScrambleStart->setText(kx::stopCaption(st_.GlobalInf.get()));
}

void PackagingTab::onRunEnded(const QStringList& left) {
  // The log page is shown when the run ends, and the input list is refilled with the lines left.
  PageControl3->setCurrentIndex(1);
  mInputFiles->clear();
  // With nothing left, the paths shown are forgotten as well, the same as the Clear link does.
  if (left.isEmpty())
    session_.forgetShownPaths();
  else
    mInputFiles->setPlainText(left.join(QLatin1Char('\n')));
  btnScrambleStart->setText(startCaption_);
  btnScrambleStart->setEnabled(true);
  setMessage(QString());
  Image2->hide();
}

QStringList PackagingTab::takeDrop(const QStringList& paths, const QList<QByteArray>& unusable) {
  for (const kx::PackagingSession::Offer& offer : session_.offerDropped(paths)) takeOffer(offer);
  // The names are returned for the caller to report; this tab does not show them.
  return kx::PackagingSession::unusableFiles(unusable);
}

QString PackagingTab::warningCaption() const {
  return kx::textOr(st_.GlobalInf.get(), &TGlobalInfo::GetCV_Msg_Warning, QStringLiteral("Warning"));
}

void PackagingTab::stopRun() {
  // Acts only while a run is going and the button is still enabled, so a stop already asked for is
  // not asked again.
  if (session_.running() && btnScrambleStart->isEnabled()) btnScrambleStartClick();
}

void PackagingTab::lblAddInputFileClick() {
  const TGlobalInfo* g = st_.GlobalInf.get();
  // The dialog filters by the name extensions and remembers its last folder in the global info.
  const QStringList files = kx::chooseFiles(
      dialogs_, this,
      kx::textOr(g, &TGlobalInfo::GetCV_Dlg_Title_Packaging, QStringLiteral("Add source files to protect")),
      session_.Encryption_name_extensionList, *st_.GlobalInf, &TGlobalInfo::GetAddFiles_Folder_Packaging,
      &TGlobalInfo::SetAddFiles_Folder_Packaging, platform_.homeDir(), st_.settingsChanged);
  for (const QString& path : files)
    if (!kx::trimText(path).isEmpty()) offerInputFile(path);
}

void PackagingTab::lblClearInputFileClick() {
  mInputFiles->clear();
  // Emptying the list also makes the session forget the paths it showed.
  session_.forgetShownPaths();
}

void PackagingTab::lblAddOutputFolderClick() {
  const QString folder = dialogs_.pickFolder(this, ediUserSet->text());
  // A cancelled dialog changes nothing and does not start the timer.
  if (folder.isEmpty()) return;
  if (!kx::trimText(folder).isEmpty()) ediUserSet->setText(folder);
  // One second later Timer2Timer selects the user-folder choice.
  Timer2->start();
}

void PackagingTab::Timer2Timer() {
  Timer2->stop();
  raUserSet->setChecked(true);
}

void PackagingTab::lblScrambleLogOutputClick() {
  const QString chosen = dialogs_.saveFile(this, kx::PackagingSession::proposedLogName(), QStringLiteral("*.txt"));
  if (chosen.isEmpty()) return;
  const kx::PackagingSession::LogTarget target = session_.logTarget(chosen);
  // A question is asked only when the .txt name differs from the chosen one and already exists;
  // answering no saves nothing.
  if (!target.question.isEmpty() && !dialogs_.askYesNo(this, warningCaption(), target.question)) return;
  const kx::LogSaveResult r = kx::saveLogFile(target.path, memoText(mScrnmbleLog));
  if (!r.ok) dialogs_.message(this, r.error);
}

QString PackagingTab::logReasonAt(const QPoint& viewportPos) const {
  // Before build() there is no log, and so no reason to give.
  return logReasons_ ? logReasons_->reasonAt(viewportPos) : QString();
}

void PackagingTab::lblScrambleLogClearClick() { mScrnmbleLog->clear(); }

void PackagingTab::mScrambleClick() {
  const QString message = session_.openPackagingTool();
  if (!message.isEmpty()) dialogs_.message(this, message);
}

void PackagingTab::mDismaraClick() {
  const std::optional<QString> drive = session_.driveToEject();
  // With no drive to eject, the request to close goes out at once.
  if (!drive) {
    Q_EMIT closeRequested();
    return;
  }
  // The window goes at once; the stick may take a while to write what it still holds, and
  // Korvex closes once it is ejected.
  window()->hide();
  // A failure is shown before the close request, so the message appears before the program closes.
  session_.eject(*drive, [this](const QString& failed) {
    if (!failed.isEmpty()) dialogs_.message(this, failed);
    Q_EMIT closeRequested();
  });
}

void PackagingTab::LoadGifScramble() {
  // The animation file is looked for in the config folder; loadGif is handed the dialogs for its
  // messages.
  kx::loadGif(Image2, st_.configDir() + QStringLiteral("Korvex_status_Scramble.gif"), dialogs_);
}
