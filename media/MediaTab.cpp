/*
 * Builds the media tab's widgets and connects them to a MediaSession, which makes the decisions
 * while the tab only shows what it reports. User actions (category, type row, output choice,
 * folder button, drop hint, Delete, Clear, Change) call session methods. Session and engine
 * signals then update the labels, progress bar, animation, waiting-list row and log. The widgets
 * share two pieces of tab state: fillingTypeList_ hides refills of the type list from its
 * selection handler, and changeCaption_ keeps the Change caption while a run shows the stop
 * caption.
 */
#include "media/MediaTab.h"

#include <QComboBox>
#include <QFileInfo>
#include <QGroupBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScopedValueRollback>
#include <QShortcut>
#include <QTabWidget>
#include <QTextCursor>
#include <QTextEdit>
#include <QTreeWidget>

#include "config/KorvexState.h"
#include "media/TypeListRow.h"
#include "platform/DesktopFiles.h"
#include "platform/Platform.h"
#include "widgets/Dialogs.h"
#include "widgets/FileLog.h"
#include "widgets/GifLoader.h"
#include "widgets/ReasonLine.h"
#include "widgets/ReportList.h"
#include "widgets/RowActions.h"
#include "widgets/TextBinding.h"
#include "widgets/Widgets.h"

using kx::place;
using kx::placeCaption;

// report_ is handed the session's engine, and members are built in declaration order, so session_
// must be declared before report_. buildControls runs first because the handlers that
// followSession connects use the widgets and log_ it creates.
MediaTab::MediaTab(KorvexState& state, const kx::Platform& platform, kx::Dialogs& dialogs, QWidget* parent)
    : QWidget(parent),
      st_(state),
      platform_(platform),
      dialogs_(dialogs),
      session_(state, platform),
      report_(state, platform.desktopSignals(), *this, session_.engine()) {
  buildControls();
  followSession();
}

// Each widget is placed at fixed coordinates. The widgets are then given object names,
// screen-reader names, a tab order and a shortcut, and every user action is routed to its handler.
void MediaTab::buildControls() {
  const QFont font13 = kx::pixelFont(13);
  ComboBox1 = place(new QComboBox(this), 18, 17, 185, 24);
  ComboBox1->setFont(font13);
  ListView1 = kx::makeListView(this, {{QStringLiteral("No."), 31},
                                      {QStringLiteral("Title"), 0},
                                      {QStringLiteral("Conv_Type"), 50},
                                      {QStringLiteral("Conv_ID"), 0},
                                      {QStringLiteral("MENU"), 275},
                                      {QStringLiteral("Input_Format"), 0},
                                      {QStringLiteral("AppExe"), 0},
                                      {QStringLiteral("Parameter"), 0},
                                      {QStringLiteral("Description"), 0},
                                      {QStringLiteral("Comment"), 0}});
  place(ListView1, 18, 47, 362, 125);
  ListView1->setFont(font13);
  // The menu column takes the width the vertical scroll bar leaves, so the visible columns always
  // fit and no sideways scroll bar covers the last row.
  ListView1->header()->setSectionResizeMode(4, QHeaderView::Stretch);

  GroupBox4 = place(new QGroupBox(QStringLiteral("出力場所"), this), 18, 186, 362, 120);
  raFFMSame = placeCaption(new QRadioButton(QStringLiteral("元ファイルと同じ場所"), GroupBox4), 24, 33);
  // Starting checked matches the session's own start value for sameAsSource_, so the two agree
  // before the user touches anything.
  raFFMSame->setChecked(true);
  // This button has no caption of its own: the folder edit beside it stands for it, and it gets a
  // screen-reader name further down.
  raFFMMyContent = place(new QRadioButton(GroupBox4), 24, 72, 16, 17);
  ediFFMUserPath = place(new QLineEdit(GroupBox4), 40, 70, 292, 21);
  Label1 = place(new kx::LabelButton(QStringLiteral("+"), GroupBox4), 338, 73);
  Label1->setToolTip(QStringLiteral("Choose a folder"));

  mComment = place(new QTextEdit(this), 392, 17, 425, 155);
  mDescription = place(new QTextEdit(this), 392, 186, 425, 120);
  // Both boxes take plain text only, and Tab moves focus out of them instead of typing a tab
  // character.
  for (QTextEdit* box : {mComment, mDescription}) {
    box->setFont(font13);
    box->setTabChangesFocus(true);
    box->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    box->setAcceptRichText(false);
  }

  PageControl2 = place(new QTabWidget(this), 18, 320, 631, 165);
  PageControl2->setFont(font13);
  // The pages are created without a parent; addTab gives them the tab widget as parent.
  TabSheet3 = new QWidget;
  TabSheet4 = new QWidget;
  PageControl2->addTab(TabSheet3, QStringLiteral("Waiting List"));
  PageControl2->addTab(TabSheet4, QStringLiteral("Log"));
  // The waiting list shows the session's WorkList, which the engine works through. Its seven
  // widths belong to the seven columns that applyTexts captions.
  ListView2 = kx::makeListView(TabSheet3, &session_.list(), {40, 450, 110, 60, 80, 110, 70});
  place(ListView2, 0, 2, 622, 114);
  // The reason line and the totals share the row under the list. Whenever the reason line appears
  // or goes, showTotals resizes the totals to the width left over.
  lblReason = place(new kx::ReasonLine(ListView2, TabSheet3), 2, 117, 400, 16);
  lblTotals = place(new QLabel(TabSheet3), 406, 117, 214, 16);
  lblTotals->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  connect(lblReason, &kx::ReasonLine::shownChanged, this, &MediaTab::showTotals);
  // The row actions open a finished file, or show it in its folder, through the platform's desktop
  // files.
  rowActions_ = new kx::RowActions(
      ListView2, session_.engine(), [this](const QString& p) { platform_.desktopFiles().open(p); },
      [this](const QString& p) { platform_.desktopFiles().showInFolder(p); });
  mLog = place(new QPlainTextEdit(TabSheet4), 0, 0, 621, 134);
  mLog->setLineWrapMode(QPlainTextEdit::NoWrap);
  mLog->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  mLog->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  // The log keeps one line per file id: inserted at the top when a file starts, replaced when it
  // ends, removed when it is stopped.
  log_ = new kx::FileLog(mLog);
  mLog->setTabChangesFocus(true);

  // The drop hint doubles as a button that opens the file chooser, and it is shown only while the
  // waiting-list tab is open.
  lblDAndD = new kx::LabelButton(QStringLiteral("※上枠に変換するファイルをドロップして下さい"), this);
  lblDAndD->setFont(font13);
  kx::setTextColour(lblDAndD, QPalette::WindowText, Qt::blue);
  placeCaption(lblDAndD, 22, 489);

  btnFFMDelete = place(new QPushButton(QStringLiteral("Delete"), this), 176, 518, 75, 30);
  btnFFMClear = place(new QPushButton(QStringLiteral("Clear"), this), 341, 518, 75, 30);
  btnFFMChange = place(new QPushButton(QStringLiteral("Change"), this), 667, 490, 150, 60);
  btnFFMChange->setFont(kx::pixelFont(24, true));
  // The yellow of the design darkened in its own hue, so the caption reads at 6:1 against the
  // button's light grey.
  kx::setTextColour(btnFFMChange, QPalette::ButtonText, QColor(0x6c, 0x59, 0x00), QColor(0xb8, 0xb8, 0xb8));

  Image1 = place(new QLabel(this), 690, 357, 112, 112);
  Image1->setScaledContents(true);
  kx::fillLikeItsTabPage(Image1);
  // The bar stays hidden until the session clears the console for a new conversion, and onRunEnded
  // hides it again.
  ProgressBar1 = place(new QProgressBar(this), 512, 528, 76, 17);
  ProgressBar1->setRange(0, 100);
  ProgressBar1->setTextVisible(false);
  ProgressBar1->hide();
  lblFN = place(new QLabel(this), 512, 500);
  lblFN->hide();
  lblSize = place(new QLabel(this), 515, 495);
  lblPer = place(new QLabel(this), 594, 529);
  lblTimeLeft = place(new QLabel(this), 515, 511);

  kx::nameControls({{ComboBox1, "ComboBox1"},
                    {ListView1, "ListView1"},
                    {GroupBox4, "GroupBox4"},
                    {raFFMSame, "raFFMSame"},
                    {raFFMMyContent, "raFFMMyContent"},
                    {ediFFMUserPath, "ediFFMUserPath"},
                    {Label1, "Label1"},
                    {mComment, "mComment"},
                    {mDescription, "mDescription"},
                    {PageControl2, "PageControl2"},
                    {TabSheet3, "TabSheet3"},
                    {TabSheet4, "TabSheet4"},
                    {ListView2, "ListView2"},
                    {lblReason, "lblReason"},
                    {lblTotals, "lblTotals"},
                    {mLog, "mLog"},
                    {lblDAndD, "lblDAndD"},
                    {btnFFMDelete, "btnFFMDelete"},
                    {btnFFMClear, "btnFFMClear"},
                    {btnFFMChange, "btnFFMChange"},
                    {Image1, "Image1"},
                    {ProgressBar1, "ProgressBar1"},
                    {lblFN, "lblFN"},
                    {lblSize, "lblSize"},
                    {lblPer, "lblPer"},
                    {lblTimeLeft, "lblTimeLeft"}});
  kx::nameForScreenReaders({{ComboBox1, "Type"},
                            {ListView1, "Conversion"},
                            {raFFMMyContent, "This folder"},
                            {ediFFMUserPath, "This folder"},
                            {Label1, "Choose a folder"},
                            {mComment, "Comment"},
                            {mDescription, "Description"},
                            {ListView2, "Waiting List"},
                            {mLog, "Log"},
                            {ProgressBar1, "Progress"}});
  // Tab goes row by row as the tab reads: the type list, then its comment beside it; the output
  // folder, then the description beside it.
  QWidget::setTabOrder(ListView1, mComment);

  // The Delete key on the waiting list presses the Delete button: nothing while a run has it disabled.
  new QShortcut(QKeySequence(Qt::Key_Delete), ListView2, btnFFMDelete, &QPushButton::click, Qt::WidgetShortcut);

  // activated is sent only for the user's own choice, so refilling the combo in readParameterData
  // never reaches ComboBox1Change.
  connect(ComboBox1, &QComboBox::activated, this, [this] { ComboBox1Change(); });
  // This signal also fires when the list is cleared or filled by code; ListView1Change uses
  // fillingTypeList_ to ignore those.
  connect(ListView1, &QTreeWidget::itemSelectionChanged, this, [this] { ListView1Change(); });
  connect(raFFMMyContent, &QRadioButton::clicked, this, [this] { raFFMMyContentClick(); });
  // The run reads the output choice as it comes to each file.
  const auto outputChanged = [this] { session_.setOutput(raFFMSame->isChecked(), ediFFMUserPath->text()); };
  // Because both radio buttons sit in one group box, checking one unchecks the other, so this
  // single connection covers both choices.
  connect(raFFMSame, &QRadioButton::toggled, this, outputChanged);
  connect(ediFFMUserPath, &QLineEdit::textChanged, this, outputChanged);
  connect(Label1, &kx::LabelButton::clicked, this, [this] { Label1Click(); });
  connect(lblDAndD, &kx::LabelButton::clicked, this, [this] { addFilesClick(); });
  connect(PageControl2, &QTabWidget::currentChanged, this, [this](int i) { PageControl2Change(i); });
  connect(btnFFMDelete, &QPushButton::clicked, this, [this] { btnFFMDeleteClick(); });
  connect(btnFFMClear, &QPushButton::clicked, this, [this] { btnFFMClearClick(); });
  connect(btnFFMChange, &QPushButton::clicked, this, [this] { btnFFMChangeClick(); });
}

// Captions, column titles and screen-reader names are taken from TGlobalInfo's getters. Only
// columns 0, 4 and 2 of the type list get titles, and some names reuse another control's caption.
void MediaTab::applyTexts(const TGlobalInfo& g) {
  rowActions_->applyTexts(g);
  kx::applyTexts(g, {
                        {&TGlobalInfo::GetCV_Tab1_lv1_Col01, kx::columnOf(ListView1, 0)},
                        {&TGlobalInfo::GetCV_Tab1_lv1_Col02, kx::columnOf(ListView1, 4)},
                        {&TGlobalInfo::GetCV_Tab1_lv1_Col03, kx::columnOf(ListView1, 2)},
                        {&TGlobalInfo::GetCV_Tab1_gr1_Title, kx::titleOf(GroupBox4)},
                        {&TGlobalInfo::GetCV_Tab1_ra_Same, kx::choiceOf(raFFMSame)},
                        {&TGlobalInfo::GetCV_Tab1_lv2_Col01, kx::columnOf(ListView2, 0)},
                        {&TGlobalInfo::GetCV_Tab1_lv2_Col02, kx::columnOf(ListView2, 1)},
                        {&TGlobalInfo::GetCV_Tab1_lv2_Col03, kx::columnOf(ListView2, 2)},
                        {&TGlobalInfo::GetCV_Tab1_lv2_Col04, kx::columnOf(ListView2, 3)},
                        {&TGlobalInfo::GetCV_Tab1_lv2_Col05, kx::columnOf(ListView2, 4)},
                        {&TGlobalInfo::GetCV_Tab1_lv2_Col06, kx::columnOf(ListView2, 5)},
                        {&TGlobalInfo::GetCV_Tab1_lv2_Col07, kx::columnOf(ListView2, 6)},
                        {&TGlobalInfo::GetCV_Tab1_lbl_DAndD, kx::labelOf(lblDAndD)},
                        {&TGlobalInfo::GetCV_Tab1_Tab3_Tetile, kx::tabOf(PageControl2, 0)},
                        {&TGlobalInfo::GetCV_Tab1_Tab4_Tetile, kx::tabOf(PageControl2, 1)},
                        {&TGlobalInfo::GetCV_Tab1_btn_Delete, kx::captionOf(btnFFMDelete)},
                        {&TGlobalInfo::GetCV_Tab1_btn_Clear, kx::captionOf(btnFFMClear)},
                        {&TGlobalInfo::GetCV_Tab1_btn_Change, kx::captionOf(btnFFMChange)},
                        // Names for a screen reader: the caption that stands for the control
                        // elsewhere (a column, a tab, the PDF tab's folder choice).
                        {&TGlobalInfo::GetCV_Tab1_lv1_Col03, kx::accessibleNameOf(ComboBox1)},
                        {&TGlobalInfo::GetCV_Tab1_lv1_Col02, kx::accessibleNameOf(ListView1)},
                        {&TGlobalInfo::GetCV_Tab2_ra_UserPath, kx::accessibleNameOf(raFFMMyContent)},
                        {&TGlobalInfo::GetCV_Tab2_ra_UserPath, kx::accessibleNameOf(ediFFMUserPath)},
                        {&TGlobalInfo::GetCV_Tab1_Tab3_Tetile, kx::accessibleNameOf(ListView2)},
                        {&TGlobalInfo::GetCV_Tab1_Tab4_Tetile, kx::accessibleNameOf(mLog)},
                        {&TGlobalInfo::GetCV_Acc_ChooseFolder, kx::accessibleNameOf(Label1)},
                        {&TGlobalInfo::GetCV_Acc_ChooseFolder, kx::toolTipOf(Label1)},
                        {&TGlobalInfo::GetCV_Acc_Comment, kx::accessibleNameOf(mComment)},
                        {&TGlobalInfo::GetCV_Acc_Description, kx::accessibleNameOf(mDescription)},
                    });
  // The status line is rebuilt once the texts are in place, because its layout depends on the
  // reason line next to it.
  showTotals();
}

// Engine signals move the waiting list's current row and fill the log; session signals fill the
// labels, progress, animation and console.
void MediaTab::followSession() {
  const kx::RunEngine* engine = &session_.engine();
  connect(engine, &kx::RunEngine::reached, this, [this](int index) {
    const QModelIndex row = session_.list().index(index, 0);
    // An index that names no row of the list is ignored, so the current row and scroll position
    // stay as they were.
    if (!row.isValid()) return;
    ListView2->setCurrentIndex(row);
    ListView2->scrollTo(row);
  });
  connect(engine, &kx::RunEngine::fileStarted, this,
          [this](quint64 id, const QString& startLine) { log_->insertFirst(id, startLine); });
  connect(engine, &kx::RunEngine::fileEnded, this,
          [this](quint64 id, const kx::JobEnd& end) { log_->replace(id, end.logLine, end.reason); });
  // A stopped file leaves no line in the log, unlike one that ended, whose line is replaced with
  // its result.
  connect(engine, &kx::RunEngine::fileStopped, this, [this](quint64 id) { log_->remove(id); });

  connect(&session_, &kx::MediaSession::animation, this, &MediaTab::showAnimation);
  connect(&session_, &kx::MediaSession::runStarted, this, &MediaTab::onRunStarted);
  connect(&session_, &kx::MediaSession::runEnded, this, &MediaTab::onRunEnded);
  connect(&session_, &kx::MediaSession::fileLabel, this,
          [this](const QString& text) { kx::setLabelText(lblFN, text); });
  connect(&session_, &kx::MediaSession::sizeLabel, this,
          [this](const QString& text) { kx::setLabelText(lblSize, text); });
  connect(&session_, &kx::MediaSession::progress, this, [this](int position, const QString& label) {
    ProgressBar1->setValue(position);
    kx::setLabelText(lblPer, label);
  });
  // The bar appears when a conversion's console output starts, then the clearing is passed on to
  // whoever listens to the tab.
  connect(&session_, &kx::MediaSession::consoleCleared, this, [this] {
    ProgressBar1->show();
    Q_EMIT consoleCleared();
  });
  connect(&session_, &kx::MediaSession::consoleOutput, this, &MediaTab::consoleOutput);
  connect(&session_, &kx::MediaSession::timeLeft, this,
          [this](const QString& text) { kx::setLabelText(lblTimeLeft, text); });
  connect(&session_, &kx::MediaSession::totalsChanged, this, &MediaTab::showTotals);
}

// The rollback keeps fillingTypeList_ true only for this scope and then restores its earlier
// value, so clearing the rows never counts as the user deselecting a type.
void MediaTab::clearTypeList() {
  const QScopedValueRollback<bool> filling(fillingTypeList_, true);
  ListView1->clear();
  session_.clearTypes();
}

// Each row is given the session's type vector and its own index, so the row count always equals
// the number of types the session holds.
void MediaTab::showTypes() {
  const QScopedValueRollback<bool> filling(fillingTypeList_, true);
  ListView1->clear();
  // The rows join the list in one insertion: the view lays itself out once, not per row.
  QList<QTreeWidgetItem*> items;
  items.reserve(qsizetype(session_.types().size()));
  for (size_t i = 0; i < session_.types().size(); ++i) items << new TypeListRow(session_.types(), i);
  ListView1->addTopLevelItems(items);
}

void MediaTab::readParameterData(const QString& contentType) {
  const kx::CatalogueRead r = session_.readParameterData(contentType);
  // A failed read is shown to the user, but the type list is still rebuilt from whatever the
  // session now holds.
  if (!r.ok) dialogs_.message(window(), r.error);
  showTypes();
  // The combo is refilled only after a successful read covering every category. Its first item is
  // the "All" text, which falls back to English when the language gives none.
  if (r.exists && r.ok && r.allCategories) {
    const QSignalBlocker block(ComboBox1);
    ComboBox1->clear();
    ComboBox1->addItem(kx::textOr(st_.GlobalInf.get(), &TGlobalInfo::GetCV_Tab1_cb_All, QStringLiteral("All")));
    ComboBox1->addItems(r.categories);
    // Index 0 ("All") is current only when lumatoFileType is empty; otherwise -1 leaves no current
    // item.
    ComboBox1->setCurrentIndex(st_.lumatoFileType.isEmpty() ? 0 : -1);
  }
}

void MediaTab::readCommentData(const QString& path) {
  const kx::CommentRead r = session_.readCommentData(path);
  if (!r.ok) dialogs_.message(window(), r.error);
  // The rows show their entries' texts as they are now.
  if (!r.updatedRows.empty()) ListView1->viewport()->update();
}

void MediaTab::showInitialTexts() {
  mDescription->setPlainText(session_.initialDescription());
  mComment->setPlainText(session_.initialComment());
}

// A white waiting list signals that a type is chosen and files can be added. Without a type it
// takes the light 3D grey.
void MediaTab::setWaitingListColour(bool typeChosen) {
  kx::setListBackground(ListView2, typeChosen ? QColor(Qt::white) : kx::color3DLight());
}

void MediaTab::ComboBox1Change() {
  // The first choice is every category, whatever the language calls it.
  const kx::MediaSession::CategoryChange change =
      session_.chooseCategory(ComboBox1->currentText(), ComboBox1->currentIndex() == 0);
  // A failed type read and a failed comment read are each reported, one message after the other.
  if (!change.types.ok) dialogs_.message(window(), change.types.error);
  if (!change.comments.ok) dialogs_.message(window(), change.comments.error);
  showTypes();
  showInitialTexts();
  // A category change leaves no type chosen, so the waiting list turns grey.
  setWaitingListColour(false);
}

void MediaTab::ListView1Change() {
  // Only the user's own selection counts, never the rows the reader fills in.
  if (fillingTypeList_) return;
  QTreeWidgetItem* row = ListView1->currentItem();
  // A lost current row clears the session's choice only when nothing at all is selected. A current
  // row that is merely unselected while another row is selected changes nothing.
  if (!row || !row->isSelected()) {
    if (ListView1->selectedItems().isEmpty()) session_.chooseType(-1);
    return;
  }
  // chooseType returns false for an index that names no type, and then the boxes keep their texts.
  if (session_.chooseType(ListView1->indexOfTopLevelItem(row))) showChosenType(session_.chosenType());
}

// Moves the current row with the list's signals blocked, so ListView1Change does not run again.
// Then the boxes show the chosen type's texts and the waiting list turns white.
void MediaTab::showChosenType(int index) {
  if (ListView1->currentItem() != ListView1->topLevelItem(index)) {
    const QSignalBlocker block(ListView1);
    ListView1->setCurrentItem(ListView1->topLevelItem(index));
  }
  mDescription->setPlainText(session_.descriptionText());
  mComment->setPlainText(session_.commentText());
  setWaitingListColour(true);
}

// The edit gets the session's default folder: strCurrentPath followed by "MyContent".
void MediaTab::fillDefaultOutputFolder() { ediFFMUserPath->setText(session_.defaultUserFolder()); }

// The session decides what the edit should show when "this folder" is chosen, given what is typed
// now.
void MediaTab::raFFMMyContentClick() { ediFFMUserPath->setText(session_.userFolderOnChoosing(ediFFMUserPath->text())); }

void MediaTab::Label1Click() {
  const QString folder = dialogs_.pickFolder(window(), session_.folderToBrowseFrom());
  // A cancelled dialog returns an empty path and leaves the edit and the choice unchanged.
  if (folder.isEmpty()) return;
  ediFFMUserPath->setText(folder);
  // Checking this button unchecks raFFMSame, so outputChanged sends the new folder and choice to
  // the session.
  raFFMMyContent->setChecked(true);
}

// Tab 0 is the waiting list, the only page that takes drops, so the hint shows only there.
void MediaTab::PageControl2Change(int index) { lblDAndD->setVisible(index == 0); }

void MediaTab::restoreList(const kx::SavedMediaList& list) {
  // The session chooses the saved type, or returns -1 when it no longer exists. The radio buttons
  // and edit set afterwards push the saved output choice back through outputChanged.
  const int type = session_.restoreList(list);
  if (type >= 0) showChosenType(type);
  raFFMSame->setChecked(list.sameAsSource);
  raFFMMyContent->setChecked(!list.sameAsSource);
  ediFFMUserPath->setText(list.userFolder);
}

// Lines go in at the top, so the newest note comes first, in the same order as the file lines log_
// inserts.
void MediaTab::logNote(const QString& line) {
  QTextCursor cursor(mLog->document());
  cursor.movePosition(QTextCursor::Start);
  cursor.insertText(line + QLatin1Char('\n'));
}

// Passing an empty selection is allowed; the session then only refreshes the empty-list animation.
void MediaTab::btnFFMDeleteClick() { session_.removeRows(ListView2->chosenRows()); }

QString MediaTab::logReasonAt(const QPoint& viewportPos) const {
  // Before buildControls has created the log there is no reason to give, so the result is an empty
  // string.
  return log_ ? log_->reasonAt(viewportPos) : QString();
}

void MediaTab::setRunControlsEnabled(bool enabled) {
  // The type list too: choosing a type empties the waiting list, which a run works through.
  for (QWidget* w : {static_cast<QWidget*>(btnFFMDelete), static_cast<QWidget*>(btnFFMClear),
                     static_cast<QWidget*>(ComboBox1), static_cast<QWidget*>(ListView1)})
    w->setEnabled(enabled);
}

void MediaTab::btnFFMChangeClick() {
  // One button both starts and stops. A stop is handled here, and a start that fails comes back as
  // a message.
  if (session_.running()) {
    session_.stop();
    return;
  }
  const kx::SessionStart start = session_.start();
  // A successful start shows no message here; the button and controls change when the session
  // sends runStarted.
  if (!start.message.isEmpty()) dialogs_.message(window(), start.message);
}

void MediaTab::onRunStarted() {
  setRunControlsEnabled(false);
  // The caption is saved before the stop caption replaces it, so onRunEnded can put it back.
  changeCaption_ = btnFFMChange->text();
  btnFFMChange->setText(kx::stopCaption(st_.GlobalInf.get()));
  Image1->show();
}

void MediaTab::onRunEnded(const QString& summary) {
  // After a stop the summary is empty, which leaves the name label blank.
  kx::setLabelText(lblFN, summary);
  setRunControlsEnabled(true);
  btnFFMChange->setText(changeCaption_);
  lblSize->clear();
  lblPer->clear();
  ProgressBar1->hide();
}

void MediaTab::showAnimation(kx::RunStatus status) {
  // Each run status has its own loader. Finished-with-failures falls back to the plain finished
  // animation when its file is missing.
  switch (status) {
    case kx::RunStatus::Waiting:
      LoadGifOne();
      break;
    case kx::RunStatus::Running:
      LoadGifTwo();
      break;
    case kx::RunStatus::Finished:
      LoadGifThree();
      break;
    case kx::RunStatus::FinishedWithFailures:
      LoadGifThreeFailures();
      break;
  }
}

void MediaTab::showTotals() {
  // Guards calls that arrive before the totals label exists.
  if (!lblTotals) return;
  // The line takes the row's width that no reason uses. What is cut goes from the front, so a
  // summary keeps its counts and a file its name; the tooltip holds it whole.
  const int right = lblTotals->geometry().right();
  // The right edge stays fixed and the left edge moves. With the label at x 406 and width 214,
  // right is 619. If a reason ends at 300, left is 305 and the width is 315; with no reason, left
  // is the reason line's x of 2 and the width is 618.
  const int left = lblReason->hasReason() ? lblReason->geometry().right() + 5 : lblReason->x();
  lblTotals->setGeometry(left, lblTotals->y(), right - left + 1, lblTotals->height());
  const QString text = session_.statusLineText();
  lblTotals->setText(lblTotals->fontMetrics().elidedText(text, Qt::ElideLeft, lblTotals->width()));
  // The tooltip is set only when the text had to be shortened; otherwise it is cleared.
  lblTotals->setToolTip(text == lblTotals->text() ? QString() : text);
  lblTotals->setAccessibleName(text);
}

// When the session takes no files at all now, the user is told why and nothing is returned.
// Otherwise the session's split into taken, refused and unusable files is returned.
std::optional<kx::OfferedFiles> MediaTab::offerFiles(const QList<QByteArray>& paths) {
  const QString why = session_.whyNoFilesTaken();
  if (!why.isEmpty()) {
    dialogs_.message(window(), why);
    return std::nullopt;
  }
  return session_.takeFiles(paths);
}

QStringList MediaTab::takeDrop(const QStringList& paths, const QList<QByteArray>& unusable) {
  const std::optional<kx::OfferedFiles> offer = offerFiles(dropBytes(paths, unusable));
  // A refused drop returns no paths, so nothing is reported as unusable.
  return offer ? offer->unusable : QStringList();
}

void MediaTab::addFilesClick() {
  // The type comes first: without one, choosing files would be in vain.
  const QString why = session_.whyNoFilesTaken();
  if (!why.isEmpty()) {
    dialogs_.message(window(), why);
    return;
  }
  const TGlobalInfo* g = st_.GlobalInf.get();
  const QStringList& accepted = session_.SuffixList;
  // The dialog offers only the chosen type's extensions. The folder it starts in is read from and
  // saved to the media add-files folder in GlobalInf.
  const QStringList files = kx::chooseFiles(
      dialogs_, window(),
      kx::textOr(g, &TGlobalInfo::GetCV_Dlg_Title_Media, QStringLiteral("Add video or audio files to convert")),
      accepted, *st_.GlobalInf, &TGlobalInfo::GetAddFiles_Folder_Media, &TGlobalInfo::SetAddFiles_Folder_Media,
      platform_.homeDir(), st_.settingsChanged);
  const kx::OfferedFiles offer = session_.takeFiles(kx::chosenPaths(files));
  // Files the type does not take are listed in one message, together with the extensions it
  // accepts.
  if (!offer.refused.isEmpty())
    dialogs_.message(window(),
                     kx::refusedFilesMessage(offer.refused, g->GetKorvex_Msg04(), accepted, g->GetCV_Msg_Accepted()));
}

// Goes through the Change button's handler, which only stops a run that is going; with no run this
// does nothing.
void MediaTab::stopRun() {
  if (session_.running()) btnFFMChangeClick();
}

// Each loader also sets Image1's screen-reader name, so the status can be heard as well as seen.
void MediaTab::LoadGifOne() {
  kx::loadGif(Image1, st_.configDir() + QStringLiteral("Korvex_status_Wait.gif"), dialogs_);
  Image1->setAccessibleName(kx::runStatusName(kx::RunStatus::Waiting));
}
void MediaTab::LoadGifTwo() {
  kx::loadGif(Image1, st_.configDir() + QStringLiteral("Korvex_status_Run.gif"), dialogs_);
  Image1->setAccessibleName(kx::runStatusName(kx::RunStatus::Running));
}
void MediaTab::LoadGifThree() {
  kx::loadGif(Image1, st_.configDir() + QStringLiteral("Korvex_status_Finish.gif"), dialogs_);
  Image1->setAccessibleName(kx::runStatusName(kx::RunStatus::Finished));
}
void MediaTab::LoadGifThreeFailures() {
  // When the failures animation file is missing, the plain finished one is shown instead.
  const QString path = st_.configDir() + QStringLiteral("Korvex_status_Failures.gif");
  if (QFileInfo::exists(path))
    kx::loadGif(Image1, path, dialogs_);
  else
    LoadGifThree();
  // Said also when the animation is the plain finished one.
  Image1->setAccessibleName(kx::runStatusName(kx::RunStatus::FinishedWithFailures));
}

// Shows the waiting animation and records "0", the session's value for waiting, so FGIFState
// matches what is on screen.
void MediaTab::showWaitingAtStart() {
  LoadGifOne();
  session_.FGIFState = QStringLiteral("0");
}
