/*
 * The PDF tab's widget: it builds its controls on first need, keeps the session's output choice in
 * step with its radio buttons and folder edit, and hands the user's clicks and drops to a
 * PdfSession that does the work. The session's status signals are connected in the constructor
 * before any control exists, so they reach the labels only once build() has made them. While
 * showChoice puts a restored choice on the controls, showingChoice_ holds back the change handler
 * until all are set. A run swaps the Change button's caption for the stop caption, and the old one
 * is kept in changeCaption_ to be put back when the run ends.
 */
#include "pdf/PdfTab.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScopedValueRollback>
#include <QShortcut>
#include <QTreeWidget>

#include "config/KorvexState.h"
#include "platform/DesktopFiles.h"
#include "platform/Platform.h"
#include "util/DropRules.h"
#include "widgets/Dialogs.h"
#include "widgets/ReasonLine.h"
#include "widgets/ReportList.h"
#include "widgets/RowActions.h"
#include "widgets/TextBinding.h"
#include "widgets/Widgets.h"

using kx::place;
using kx::placeCaption;

// Only the session's signals are connected here; the controls are made by build(), so each handler
// first checks that the widget it touches exists.
PdfTab::PdfTab(KorvexState& state, const kx::Platform& platform, kx::Dialogs& dialogs, QWidget* parent)
    : QWidget(parent),
      st_(state),
      platform_(platform),
      dialogs_(dialogs),
      session_(state, platform, reader_),
      report_(state, platform.desktopSignals(), *this, session_.engine()) {
  // A row the run reaches becomes the list's current one and is scrolled into view; before
  // build(), or for an index no longer in the list, nothing happens.
  connect(&session_.engine(), &kx::RunEngine::reached, this, [this](int index) {
    const QModelIndex row = session_.list().index(index, 0);
    if (!pdfListView || !row.isValid()) return;
    pdfListView->setCurrentIndex(row);
    pdfListView->scrollTo(row);
  });
  // The labels are there once the tab is built; a run needs the tab built.
  const auto label = [this](QLabel* PdfTab::*which) {
    // A slot for the label member named by which: it reads the member at each signal, so a label
    // built after this connect still gets its text, and a null one is passed over.
    return [this, which](const QString& text) {
      if (this->*which) kx::setLabelText(this->*which, text);
    };
  };
  // Progress lines, time left, the start and end of a run, messages for the user and the waiting
  // totals all come from the session.
  connect(&session_, &kx::PdfSession::totalLabel, this, label(&PdfTab::lblTotalProgress));
  connect(&session_, &kx::PdfSession::pageLabel, this, label(&PdfTab::lblPageProgress));
  connect(&session_, &kx::PdfSession::timeLeft, this, label(&PdfTab::lblTimeLeft));
  connect(&session_, &kx::PdfSession::runStarted, this, &PdfTab::onRunStarted);
  connect(&session_, &kx::PdfSession::runEnded, this, &PdfTab::onRunEnded);
  connect(&session_, &kx::PdfSession::message, this, [this](const QString& text) { dialogs_.message(window(), text); });
  connect(&session_, &kx::PdfSession::totalsChanged, this, &PdfTab::showTotals);
}

void PdfTab::build() {
  // A second call leaves the tab as it is, so it can be called whenever the tab is needed.
  if (built()) return;
  GroupBox1 = place(new QGroupBox(QStringLiteral("Type"), this), 26, 19, 384, 65);
  raPdfPng = place(new QRadioButton(QStringLiteral("Png"), GroupBox1), 24, 28);
  raPdfJpg = place(new QRadioButton(QStringLiteral("Jpeg"), GroupBox1), 150, 28);
  raPdfPng->setChecked(true);

  GroupBox2 = place(new QGroupBox(QStringLiteral("Dpi"), this), 416, 19, 379, 65);
  raPdf600 = place(new QRadioButton(QStringLiteral("600(x8)"), GroupBox2), 16, 28);
  raPdf300 = place(new QRadioButton(QStringLiteral("300(x4)"), GroupBox2), 106, 28);
  raPdf150 = place(new QRadioButton(QStringLiteral("150(x2)"), GroupBox2), 196, 28);
  raPdf72 = place(new QRadioButton(QStringLiteral("75(x1)"), GroupBox2), 286, 28);
  // Hidden, but a choice with resolution 0 (the tool's own default) checks it, so it stays in the
  // resolution group and in resolutions().
  raPdfNone = place(new QRadioButton(QStringLiteral("Default"), GroupBox2), 300, 44);
  raPdfNone->hide();
  raPdf300->setChecked(true);

  // The file name gives up the width of the page count, which is seen without scrolling.
  pdfListView = kx::makeListView(this, &session_.list(), {100, 470, 120, 60});
  place(pdfListView, 26, 93, 769, 231);
  lblReason = place(new kx::ReasonLine(pdfListView, this), 28, 326, 500, 18);
  lblTotals = place(new QLabel(this), 532, 326, 261, 18);
  lblTotals->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  // Opening a row's file and showing it in its folder go through the platform's desktop files.
  rowActions_ = new kx::RowActions(
      pdfListView, session_.engine(), [this](const QString& p) { platform_.desktopFiles().open(p); },
      [this](const QString& p) { platform_.desktopFiles().showInFolder(p); });

  GroupBox3 = place(new QGroupBox(this), 26, 352, 769, 117);
  raPdfSameDirectory = place(new QRadioButton(QStringLiteral("Same Directory"), GroupBox3), 16, 16);
  raPdfSameDirectory->setChecked(true);
  raPdfUserPath = place(new QRadioButton(QStringLiteral("User Path"), GroupBox3), 16, 48);
  ediPdfToPngUserPath = place(new QLineEdit(GroupBox3), 130, 46, 420, 21);
  btnPdfBrowse2 = place(new QPushButton(QStringLiteral("+"), GroupBox3), 556, 45, 25, 23);
  btnPdfBrowse2->setToolTip(QStringLiteral("Choose a folder"));
  GroupBox5 = place(new QGroupBox(QStringLiteral("File Name"), GroupBox3), 596, 8, 160, 100);
  raFileName1 = placeCaption(new QRadioButton(QStringLiteral("001～999"), GroupBox5), 12, 28);
  raFileName1->setChecked(true);
  raFileName2 = placeCaption(new QRadioButton(QStringLiteral("FileName + 001～999"), GroupBox5), 12, 60);
  // A group of their own: Qt counts them into the output folder's choice around them when it
  // picks the one radio button of a choice that Tab stops at, and Tab never reached them.
  auto* naming = new QButtonGroup(GroupBox5);
  naming->addButton(raFileName1);
  naming->addButton(raFileName2);

  btnPdfDelete = place(new QPushButton(QStringLiteral("Delete"), this), 329, 475, 75, 30);
  btnPdfClear = place(new QPushButton(QStringLiteral("Clear"), this), 475, 475, 75, 30);
  // Starts a run, and while one goes it stops it (see btnPdfChangeClick); its caption changes with
  // the run.
  btnPdfChange = place(new QPushButton(QStringLiteral("Change"), this), 645, 472, 150, 60);
  btnPdfChange->setFont(kx::pixelFont(21, true));
  lblTotalProgress = place(new QLabel(QStringLiteral("Total Progress"), this), 26, 509, 613, 18);
  lblPageProgress = place(new QLabel(QStringLiteral("Page Progress"), this), 26, 530);
  lblTimeLeft = place(new QLabel(this), 230, 530);
  // Both start empty; the run fills them.
  lblTotalProgress->clear();
  lblPageProgress->clear();

  kx::nameControls({{GroupBox1, "GroupBox1"},
                    {raPdfPng, "raPdfPng"},
                    {raPdfJpg, "raPdfJpg"},
                    {GroupBox2, "GroupBox2"},
                    {raPdf600, "raPdf600"},
                    {raPdf300, "raPdf300"},
                    {raPdf150, "raPdf150"},
                    {raPdf72, "raPdf72"},
                    {raPdfNone, "raPdfNone"},
                    {pdfListView, "pdfListView"},
                    {lblReason, "lblReason"},
                    {lblTotals, "lblTotals"},
                    {GroupBox3, "GroupBox3"},
                    {raPdfSameDirectory, "raPdfSameDirectory"},
                    {raPdfUserPath, "raPdfUserPath"},
                    {ediPdfToPngUserPath, "ediPdfToPngUserPath"},
                    {btnPdfBrowse2, "btnPdfBrowse2"},
                    {GroupBox5, "GroupBox5"},
                    {raFileName1, "raFileName1"},
                    {raFileName2, "raFileName2"},
                    {btnPdfDelete, "btnPdfDelete"},
                    {btnPdfClear, "btnPdfClear"},
                    {btnPdfChange, "btnPdfChange"},
                    {lblTotalProgress, "lblTotalProgress"},
                    {lblPageProgress, "lblPageProgress"},
                    {lblTimeLeft, "lblTimeLeft"}});

  // The Delete key on the list presses the Delete button: nothing while a run has it disabled.
  new QShortcut(QKeySequence(Qt::Key_Delete), pdfListView, btnPdfDelete, &QPushButton::click, Qt::WidgetShortcut);

  kx::nameForScreenReaders(
      {{pdfListView, "PDF files"}, {ediPdfToPngUserPath, "User Path"}, {btnPdfBrowse2, "Choose a folder"}});

  connect(btnPdfChange, &QPushButton::clicked, this, [this] { btnPdfChangeClick(); });
  connect(btnPdfDelete, &QPushButton::clicked, this, [this] { btnPdfDeleteClick(); });
  connect(btnPdfClear, &QPushButton::clicked, this, [this] { btnPdfClearClick(); });
  connect(btnPdfBrowse2, &QPushButton::clicked, this, [this] { btnPdfBrowse2Click(); });
  // Only the button turned on acts: the toggle that turns the other one off calls nothing here.
  connect(raPdfSameDirectory, &QRadioButton::toggled, this, [this](bool on) {
    if (on) raPdfSameDirectoryClick();
  });
  connect(raPdfUserPath, &QRadioButton::toggled, this, [this](bool on) {
    if (on) raPdfUserPathClick();
  });
  // Any change of the choice reaches the session at once: a run reads it as it goes.
  for (QRadioButton* choice : {raPdfPng, raPdfJpg, raPdf600, raPdf300, raPdf150, raPdf72, raPdfNone, raPdfSameDirectory,
                               raPdfUserPath, raFileName1, raFileName2})
    connect(choice, &QRadioButton::toggled, this, &PdfTab::choiceChanged);
  // Typing in the folder edit changes the choice too, so a run reads the folder as it is typed.
  connect(ediPdfToPngUserPath, &QLineEdit::textChanged, this, &PdfTab::choiceChanged);
  // The session starts with what the fresh controls show: Png, 300, no PDF name, beside the PDF,
  // no folder.
  choiceChanged();
  showTotals();
}

void PdfTab::applyTexts(const TGlobalInfo& g) {
  if (!built()) return;
  // Until build() there are no controls, so texts given before it are not applied by this call.
  rowActions_->applyTexts(g);
  kx::applyTexts(g, {
                        {&TGlobalInfo::GetCV_Tab2_gr1_Title, kx::titleOf(GroupBox1)},
                        {&TGlobalInfo::GetCV_Tab2_ra_Jpeg, kx::choiceOf(raPdfJpg)},
                        {&TGlobalInfo::GetCV_Tab2_ra_Png, kx::choiceOf(raPdfPng)},
                        {&TGlobalInfo::GetCV_Tab2_gr2_Title, kx::titleOf(GroupBox2)},
                        {&TGlobalInfo::GetCV_Tab2_ra_Dpi1, kx::choiceOf(raPdf72)},
                        {&TGlobalInfo::GetCV_Tab2_ra_Dpi2, kx::choiceOf(raPdf150)},
                        {&TGlobalInfo::GetCV_Tab2_ra_Dpi3, kx::choiceOf(raPdf300)},
                        {&TGlobalInfo::GetCV_Tab2_ra_Dpi4, kx::choiceOf(raPdf600)},
                        {&TGlobalInfo::GetCV_Tab2_ra_Default, kx::choiceOf(raPdfNone)},
                        {&TGlobalInfo::GetCV_Tab2_lv1_Col01, kx::columnOf(pdfListView, 0)},
                        {&TGlobalInfo::GetCV_Tab2_lv1_Col02, kx::columnOf(pdfListView, 1)},
                        {&TGlobalInfo::GetCV_Tab2_lv1_Col03, kx::columnOf(pdfListView, 2)},
                        {&TGlobalInfo::GetCV_Tab2_lv1_Col04, kx::columnOf(pdfListView, 3)},
                        {&TGlobalInfo::GetCV_Tab2_ra_Same, kx::choiceOf(raPdfSameDirectory)},
                        {&TGlobalInfo::GetCV_Tab2_ra_UserPath, kx::choiceOf(raPdfUserPath)},
                        {&TGlobalInfo::GetCV_Tab2_btn_Delete, kx::captionOf(btnPdfDelete)},
                        {&TGlobalInfo::GetCV_Tab2_btn_Clear, kx::captionOf(btnPdfClear)},
                        {&TGlobalInfo::GetCV_Tab2_btn_Change, kx::captionOf(btnPdfChange)},
                        {&TGlobalInfo::GetCV_Tab2_gr5_Title, kx::titleOf(GroupBox5)},
                        {&TGlobalInfo::GetCV_Tab2_ra_FileName2, kx::choiceOf(raFileName2)},
                        // The folder's name for a screen reader is its choice's caption.
                        {&TGlobalInfo::GetCV_Tab2_ra_UserPath, kx::accessibleNameOf(ediPdfToPngUserPath)},
                        {&TGlobalInfo::GetCV_Acc_PdfFiles, kx::accessibleNameOf(pdfListView)},
                        {&TGlobalInfo::GetCV_Acc_ChooseFolder, kx::accessibleNameOf(btnPdfBrowse2)},
                        {&TGlobalInfo::GetCV_Acc_ChooseFolder, kx::toolTipOf(btnPdfBrowse2)},
                    });
  // The totals line is in the language file's words, so it is written again with the new texts.
  showTotals();
}

// Each resolution button with the dots per inch it stands for; choiceChanged reads the checked one
// and showChoice checks the one whose number matches, so a number missing here checks none.
std::vector<std::pair<QRadioButton*, kx::PdfResolution>> PdfTab::resolutions() const {
  return {{raPdf600, 600}, {raPdf300, 300}, {raPdf150, 150}, {raPdf72, 72}, {raPdfNone, 0}};
}

void PdfTab::choiceChanged() {
  // While showChoice sets the controls one by one, each toggle would send a half-restored choice;
  // it returns here and showChoice sends the whole one at the end.
  if (showingChoice_) return;
  kx::PdfChoice c;
  c.type = raPdfJpg->isChecked() ? kx::PdfImageType::Jpeg : kx::PdfImageType::Png;
  // 0 stays only when no resolution button is checked.
  c.dpi = 0;
  for (const auto& [button, dpi] : resolutions())
    if (button->isChecked()) c.dpi = dpi;
  // The second naming button gives withPdfName: page 7 of Report.pdf becomes Report-007.png rather
  // than 007.png.
  c.withPdfName = !raFileName1->isChecked();
  c.besidePdf = raPdfSameDirectory->isChecked();
  c.userFolder = ediPdfToPngUserPath->text();
  session_.setChoice(c);
}

void PdfTab::showChoice(const kx::PdfChoice& c) {
  {
    // The guard is put back when this block ends, before the choiceChanged call below.
    const QScopedValueRollback<bool> showing(showingChoice_, true);
    (c.type == kx::PdfImageType::Jpeg ? raPdfJpg : raPdfPng)->setChecked(true);
    for (const auto& [button, dpi] : resolutions())
      if (dpi == c.dpi) button->setChecked(true);
    (c.withPdfName ? raFileName2 : raFileName1)->setChecked(true);
    (c.besidePdf ? raPdfSameDirectory : raPdfUserPath)->setChecked(true);
    // The text is set after the radio buttons: turning Same Directory on clears the edit and
    // turning User Path on fills a blank one, and either would otherwise overwrite the restored
    // folder.
    ediPdfToPngUserPath->setText(c.userFolder);
  }
  // One call hands the choice, as the controls now show it, to the session.
  choiceChanged();
}

// Also called before build(), as the list changes; the label exists only afterwards.
void PdfTab::showTotals() {
  if (lblTotals) lblTotals->setText(session_.totalsText());
}

// The session evens out the saved choice (an unknown resolution becomes 300, the folder is dropped
// when beside the PDF), and the controls then show that one.
void PdfTab::restoreList(const kx::SavedPdfList& list) {
  session_.restoreList(list);
  showChoice(session_.choice());
}

void PdfTab::btnPdfDeleteClick() { session_.removeRows(pdfListView->chosenRows()); }

void PdfTab::btnPdfClearClick() { session_.clear(); }

// The picker opens at the folder typed now.
void PdfTab::btnPdfBrowse2Click() {
  const QString folder = dialogs_.pickFolder(this, ediPdfToPngUserPath->text());
  // An empty result, a cancelled picker, changes nothing.
  if (folder.isEmpty()) return;
  // The text goes in before User Path is checked, so raPdfUserPathClick finds it not blank and
  // keeps it.
  ediPdfToPngUserPath->setText(folder);
  raPdfUserPath->setChecked(true);
}

// Beside the PDF there is no user folder, so the edit is emptied.
void PdfTab::raPdfSameDirectoryClick() { ediPdfToPngUserPath->clear(); }

// A blank edit gets strCurrentPath followed by "MyContent" from userFolderOnChoosing; a typed
// folder is kept.
void PdfTab::raPdfUserPathClick() {
  if (raPdfUserPath->isChecked())
    ediPdfToPngUserPath->setText(session_.userFolderOnChoosing(ediPdfToPngUserPath->text()));
}

// Change stays enabled during a run, since it is then the stop button.
void PdfTab::setRunButtonsEnabled(bool enabled) {
  btnPdfDelete->setEnabled(enabled);
  btnPdfClear->setEnabled(enabled);
}

// The same button stops a run that goes and starts a new one otherwise.
void PdfTab::btnPdfChangeClick() {
  if (session_.running()) {
    session_.stop();
    return;
  }
  const kx::SessionStart start = session_.start();
  // A user folder is needed but none resolves: the edit gets the focus. Any reason the run could
  // not start (no renderer, empty list, nothing waiting, working folder not locked) is shown in a
  // message box.
  if (start.userFolderNeeded) ediPdfToPngUserPath->setFocus();
  if (!start.message.isEmpty()) dialogs_.message(window(), start.message);
}

// The caption, which may be the language file's, is kept so onRunEnded can put it back.
void PdfTab::onRunStarted() {
  setRunButtonsEnabled(false);
  changeCaption_ = btnPdfChange->text();
  btnPdfChange->setText(kx::stopCaption(st_.GlobalInf.get()));
}

void PdfTab::onRunEnded() {
  btnPdfChange->setText(changeCaption_);
  setRunButtonsEnabled(true);
}

// The dropped files go to the session, which takes the PDFs; what it could not use is handed back
// to the caller.
QStringList PdfTab::takeDrop(const QStringList& paths, const QList<QByteArray>& unusable) {
  return session_.takeFiles(dropBytes(paths, unusable)).unusable;
}

// The dialog starts in, and records, the folder last used for adding PDFs, with the home folder to
// fall back on.
void PdfTab::addFilesClick() {
  const TGlobalInfo* g = st_.GlobalInf.get();
  const QStringList accepted{QStringLiteral(".pdf")};
  const QStringList files = kx::chooseFiles(
      dialogs_, window(),
      kx::textOr(g, &TGlobalInfo::GetCV_Dlg_Title_Pdf, QStringLiteral("Add PDF files to turn into images")), accepted,
      *st_.GlobalInf, &TGlobalInfo::GetAddFiles_Folder_Pdf, &TGlobalInfo::SetAddFiles_Folder_Pdf, platform_.homeDir(),
      st_.settingsChanged);
  const kx::OfferedFiles offer = session_.takeFiles(kx::chosenPaths(files));
  // Chosen files that are not PDFs are refused and named together in one message with the accepted
  // extension.
  if (!offer.refused.isEmpty())
    dialogs_.message(window(),
                     kx::refusedFilesMessage(offer.refused, g->GetKorvex_Msg04(), accepted, g->GetCV_Msg_Accepted()));
}

// Nothing happens when no run goes; otherwise it stops as the Change button would.
void PdfTab::stopRun() {
  if (session_.running()) btnPdfChangeClick();
}
