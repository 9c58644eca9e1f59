#include "media/MediaTab.h"

#include <iterator>

#include <QComboBox>
#include <QDir>
#include <QFile>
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
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QThread>
#include <QTreeWidget>

#include "config/SettingsFile.h"
#include "media/ConversionCommand.h"
#include "media/MediaProbe.h"
#include "media/MediaRun.h"
#include "media/TypeListRow.h"
#include "util/DropRules.h"
#include "util/FileNames.h"
#include "util/FileUtils.h"
#include "util/ListTotals.h"
#include "util/RunNotice.h"
#include "util/TextRules.h"
#include "util/TimeLeft.h"
#include "util/UserFolder.h"
#include "util/platform/DesktopFiles.h"
#include "util/platform/Platform.h"
#include "widgets/Dialogs.h"
#include "widgets/FileLog.h"
#include "widgets/GifLoader.h"
#include "widgets/KorvexState.h"
#include "widgets/ReasonLine.h"
#include "widgets/ReportList.h"
#include "widgets/RowActions.h"
#include "widgets/TextBinding.h"
#include "widgets/Widgets.h"

using kx::place;
using kx::placeCaption;

namespace {
// The lines of a text that may hold line breaks; a final line break adds no empty line.
QStringList linesOf(QString text) {
  text.remove(QLatin1Char('\r'));
  if (text.endsWith(QLatin1Char('\n'))) text.chop(1);
  return text.split(QLatin1Char('\n'));
}

}  // namespace

MediaTab::MediaTab(KorvexState& state, const kx::Platform& platform, kx::Dialogs& dialogs, QWidget* parent)
    : QWidget(parent),
      st_(state),
      platform_(platform),
      dialogs_(dialogs),
      engine_(std::chrono::milliseconds(2000)),
      report_(state, platform.desktopSignals(), *this, engine_) {
  buildControls();
  connect(&engine_, &kx::RunEngine::reached, this, [this](int index) {
    const QModelIndex row = engine_.list().index(index, 0);
    if (!row.isValid()) return;
    ListView2->setCurrentIndex(row);
    ListView2->scrollTo(row);
  });
  connect(&engine_, &kx::RunEngine::fileStarted, this, &MediaTab::onFileStarted);
  connect(&engine_, &kx::RunEngine::fileOutput, this, [this](quint64 id, const QString& text) {
    if (id == consoleFile_) Q_EMIT consoleOutput(text);
  });
  connect(&engine_, &kx::RunEngine::fileProgress, this, [this] {
    if (engine_.filesAtOnce() > 1) showRunShare();
  });
  connect(&engine_, &kx::RunEngine::fileEnded, this, &MediaTab::onFileEnded);
  connect(&engine_, &kx::RunEngine::fileStopped, this, &MediaTab::onFileStopped);
  connect(&engine_, &kx::RunEngine::runEnded, this, &MediaTab::onRunEnded);
  // A run whose files take every processor comes first: details of the files still to come wait
  // for a free one (the files converted tell their length themselves). Even at the lowest
  // priority, a reading beside such a run slows it.
  connect(&engine_, &kx::RunEngine::runStarted, this, &MediaTab::holdDetailsWhileRunFillsProcessors);
  connect(&engine_, &kx::RunEngine::runEnded, this, &MediaTab::holdDetailsWhileRunFillsProcessors);
  connect(&engine_, &kx::RunEngine::fileStarted, this, &MediaTab::holdDetailsWhileRunFillsProcessors);
  connect(&engine_, &kx::RunEngine::fileEnded, this, &MediaTab::holdDetailsWhileRunFillsProcessors);
  connect(&engine_, &kx::RunEngine::fileStopped, this, &MediaTab::holdDetailsWhileRunFillsProcessors);
  // Twice a second is as often as a person reads a changing time.
  timeLeftTimer_.setInterval(500);
  connect(&timeLeftTimer_, &QTimer::timeout, this, &MediaTab::showTimeLeft);
  followListForDetails();
}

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
  raFFMSame->setChecked(true);
  raFFMMyContent = place(new QRadioButton(GroupBox4), 24, 72, 16, 17);
  ediFFMUserPath = place(new QLineEdit(GroupBox4), 40, 70, 292, 21);
  Label1 = place(new kx::LabelButton(QStringLiteral("+"), GroupBox4), 338, 73);

  mComment = place(new QTextEdit(this), 392, 17, 425, 155);
  mDescription = place(new QTextEdit(this), 392, 186, 425, 120);
  for (QTextEdit* box : {mComment, mDescription}) {
    box->setFont(font13);
    box->setTabChangesFocus(true);
    box->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    box->setAcceptRichText(false);
  }

  PageControl2 = place(new QTabWidget(this), 18, 320, 631, 165);
  PageControl2->setFont(font13);
  TabSheet3 = new QWidget;
  TabSheet4 = new QWidget;
  PageControl2->addTab(TabSheet3, QStringLiteral("Waiting List"));
  PageControl2->addTab(TabSheet4, QStringLiteral("Log"));
  // What is known of each file before its run; the list scrolls sideways to them.
  engine_.list().setDetailColumns(
      {QStringLiteral("Duration"), QStringLiteral("Picture"), QStringLiteral("Codecs"), QStringLiteral("Size")});
  ListView2 = kx::makeListView(TabSheet3, &engine_.list(), {40, 450, 110, 60, 80, 110, 70});
  place(ListView2, 0, 2, 622, 114);
  lblReason = place(new kx::ReasonLine(ListView2, TabSheet3), 2, 117, 400, 16);
  lblTotals = place(new QLabel(TabSheet3), 406, 117, 214, 16);
  lblTotals->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  rowActions_ = new kx::RowActions(
      ListView2, engine_, [this](const QString& p) { platform_.desktopFiles().open(p); },
      [this](const QString& p) { platform_.desktopFiles().showInFolder(p); });
  mLog = place(new QPlainTextEdit(TabSheet4), 0, 0, 621, 134);
  mLog->setLineWrapMode(QPlainTextEdit::NoWrap);
  mLog->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  mLog->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  log_ = new kx::FileLog(mLog);
  mLog->setTabChangesFocus(true);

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

  connect(ComboBox1, &QComboBox::activated, this, [this] { ComboBox1Change(); });
  connect(ListView1, &QTreeWidget::itemSelectionChanged, this, [this] { ListView1Change(); });
  connect(raFFMMyContent, &QRadioButton::clicked, this, [this] { raFFMMyContentClick(); });
  connect(Label1, &kx::LabelButton::clicked, this, [this] { Label1Click(); });
  connect(lblDAndD, &kx::LabelButton::clicked, this, [this] { addFilesClick(); });
  connect(PageControl2, &QTabWidget::currentChanged, this, [this](int i) { PageControl2Change(i); });
  connect(btnFFMDelete, &QPushButton::clicked, this, [this] { btnFFMDeleteClick(); });
  connect(btnFFMClear, &QPushButton::clicked, this, [this] { btnFFMClearClick(); });
  connect(btnFFMChange, &QPushButton::clicked, this, [this] { btnFFMChangeClick(); });
}

void MediaTab::applyTexts(const TGlobalInfo& g) {
  why_ = kx::causeTexts(g);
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
                    });
  showTotals();
}

void MediaTab::clearTypeList() {
  const QScopedValueRollback<bool> filling(fillingTypeList_, true);
  ListView1->clear();
  entries_.clear();
}

void MediaTab::readParameterData(const QString& contentType) {
  kx::CatalogueRead r = kx::readParameterData(kx::catalogueFilePath(st_.programDir), contentType, st_.lumatoFileType);
  if (!r.ok) dialogs_.message(window(), r.error);
  const QScopedValueRollback<bool> filling(fillingTypeList_, true);
  // The rows join the list in one insertion: the view lays itself out once, not per row.
  QList<QTreeWidgetItem*> items;
  items.reserve(qsizetype(r.rows.size()));
  for (const kx::ConversionEntry& e : r.rows) items << new TypeListRow(e);
  entries_.insert(entries_.end(), std::make_move_iterator(r.rows.begin()), std::make_move_iterator(r.rows.end()));
  ListView1->addTopLevelItems(items);
  if (r.exists && r.ok && r.allCategories) {
    const QSignalBlocker block(ComboBox1);
    ComboBox1->clear();
    ComboBox1->addItem(kx::textOr(st_.GlobalInf.get(), &TGlobalInfo::GetCV_Tab1_cb_All, QStringLiteral("All")));
    ComboBox1->addItems(r.categories);
    ComboBox1->setCurrentIndex(st_.lumatoFileType.isEmpty() ? 0 : -1);
  }
}

void MediaTab::readCommentData(const QString& path) {
  const kx::CommentRead r = kx::readCommentData(path, entries_);
  if (!r.ok) dialogs_.message(window(), r.error);
  // Only the rows that took texts from the file change.
  for (const size_t i : r.updatedRows) {
    QTreeWidgetItem* row = ListView1->topLevelItem(int(i));
    if (!row) continue;
    row->setText(8, entries_[i].Description);
    row->setText(9, entries_[i].Comment);
  }
  if (r.hasInitTexts) {
    InitDescription = r.InitDescription;
    InitComment = r.InitComment;
  }
}

void MediaTab::showInitialTexts() {
  QStringList lines;
  for (const QString& piece : InitDescription.split(QLatin1Char('|')))
    if (!piece.isEmpty()) lines << piece;
  mDescription->setPlainText(lines.join(QLatin1Char('\n')));
  lines.clear();
  for (const QString& piece : InitComment.split(QLatin1Char('|')))
    if (!piece.isEmpty()) lines << piece.split(QStringLiteral("\\n"));
  mComment->setPlainText(lines.join(QLatin1Char('\n')));
}

void MediaTab::setWaitingListColour(bool typeChosen) {
  kx::setListBackground(ListView2, typeChosen ? QColor(Qt::white) : kx::color3DLight());
}

void MediaTab::clearWaitingList() { engine_.clear(); }

void MediaTab::ComboBox1Change() {
  st_.lumatoFile.clear();
  st_.lumatoFileType.clear();
  // The first choice is every category, whatever the language calls it.
  const QString category = ComboBox1->currentIndex() == 0 ? QStringLiteral("ALL") : ComboBox1->currentText();
  clearTypeList();
  clearWaitingList();
  SuffixList.clear();
  readParameterData(category);
  readCommentData(st_.sCommandPath);
  showInitialTexts();
  LoadGifOne();
  FGIFState = QStringLiteral("0");
  setWaitingListColour(false);
}

void MediaTab::ListView1Change() {
  // Only the user's own selection counts, never the rows the reader fills in.
  if (fillingTypeList_) return;
  QTreeWidgetItem* row = ListView1->currentItem();
  if (!row || !row->isSelected()) return;
  const int index = ListView1->indexOfTopLevelItem(row);
  if (index < 0 || size_t(index) >= entries_.size()) return;
  const kx::ConversionEntry& e = entries_[size_t(index)];
  selected = e;
  SuffixList = kx::suffixList(e.Input_Format);
  LExe = e.AppExe;

  QStringList lines;
  for (const QString& piece : e.Description.split(QLatin1Char('|')))
    if (!piece.isEmpty()) lines << linesOf(piece);
  mDescription->setPlainText(lines.join(QLatin1Char('\n')));
  lines.clear();
  for (const QString& piece : e.Comment.split(QLatin1Char('|')))
    if (!piece.isEmpty()) lines << linesOf(kx::ChangeEnter(piece));
  mComment->setPlainText(lines.join(QLatin1Char('\n')));

  if (st_.lumatoFileType.isEmpty()) clearWaitingList();
  if (FGIFState == QLatin1String("3")) LoadGifOne();
  setWaitingListColour(true);
}

void MediaTab::fillDefaultOutputFolder() { ediFFMUserPath->setText(st_.strCurrentPath + QStringLiteral("MyContent")); }

void MediaTab::raFFMMyContentClick() {
  if (kx::trimText(ediFFMUserPath->text()).isEmpty())
    ediFFMUserPath->setText(st_.strCurrentPath + QStringLiteral("MyContent"));
}

void MediaTab::Label1Click() {
  const QString folder =
      dialogs_.pickFolder(window(), kx::resolveUserFolder(ediFFMUserPath->text(), platform_.homeDir()));
  if (folder.isEmpty()) return;
  ediFFMUserPath->setText(folder);
  raFFMMyContent->setChecked(true);
}

void MediaTab::PageControl2Change(int index) { lblDAndD->setVisible(index == 0); }

void MediaTab::addToWaitingList(const QString& path, bool dropped) {
  readDetails(engine_.add(path), path);
  if (dropped && FGIFState == QLatin1String("3")) LoadGifOne();
}

kx::SavedMediaList MediaTab::savedList() const {
  kx::SavedMediaList list;
  list.typeId = selected.Conv_ID;
  list.typeTitle = selected.Title;
  list.sameAsSource = raFFMSame->isChecked();
  list.userFolder = ediFFMUserPath->text();
  list.rows = kx::savedRows(engine_.list());
  return list;
}

void MediaTab::restoreList(const kx::SavedMediaList& list) {
  for (size_t i = 0; i < entries_.size(); ++i) {
    if (list.typeId.isEmpty() || entries_[i].Conv_ID != list.typeId || entries_[i].Title != list.typeTitle) continue;
    // Chosen as the user would choose it, before the rows come (a choice empties the list).
    ListView1->setCurrentItem(ListView1->topLevelItem(int(i)));
    ListView1Change();
    break;
  }
  raFFMSame->setChecked(list.sameAsSource);
  raFFMMyContent->setChecked(!list.sameAsSource);
  ediFFMUserPath->setText(list.userFolder);
  kx::addRestoredRows(engine_, list.rows);
}

void MediaTab::logNote(const QString& line) {
  QTextCursor cursor(mLog->document());
  cursor.movePosition(QTextCursor::Start);
  cursor.insertText(line + QLatin1Char('\n'));
}

void MediaTab::btnFFMDeleteClick() {
  const int index = ListView2->currentIndex().row();
  if (index >= 0 && ListView2->selectionModel()->isRowSelected(index, {})) {
    engine_.removeAt(index);
    if (!st_.lumatoFile.isEmpty() && index == 0) {
      st_.lumatoFile.clear();
      st_.lumatoFileType.clear();
    }
  }
  if (engine_.count() == 0) LoadGifOne();
}

void MediaTab::btnFFMClearClick() {
  if (engine_.count() > 0) {
    clearWaitingList();
    lblFN->clear();
    lblSize->clear();
  }
  st_.lumatoFile.clear();
  st_.lumatoFileType.clear();
  LoadGifOne();
}

QString MediaTab::logReasonAt(const QPoint& viewportPos) const {
  return log_ ? log_->reasonAt(viewportPos) : QString();
}

void MediaTab::setRunControlsEnabled(bool enabled) {
  // The type list too: choosing a type empties the waiting list, which a run works through.
  for (QWidget* w : {static_cast<QWidget*>(btnFFMDelete), static_cast<QWidget*>(btnFFMClear),
                     static_cast<QWidget*>(ComboBox1), static_cast<QWidget*>(ListView1)})
    w->setEnabled(enabled);
}

void MediaTab::btnFFMChangeClick() {
  if (engine_.running()) {
    engine_.stop();
    return;
  }
  if (LExe.isEmpty()) {
    dialogs_.message(window(), kx::textOr(st_.GlobalInf.get(), &TGlobalInfo::GetCV_Msg_SelectType,
                                          QStringLiteral("Select Convert Type.")));
    return;
  }
  const QString exePath = kx::findConversionTool(ffmpegDir(), LExe);
  if (exePath.isEmpty()) {
    dialogs_.message(window(), kx::textOr(st_.GlobalInf.get(), &TGlobalInfo::GetCV_Msg_NoFFmpeg,
                                          QStringLiteral("FFMpeg Convert Component Is Not Found")));
    return;
  }
  if (engine_.count() == 0) return;
  if (engine_.waiting() == 0) {
    dialogs_.message(window(), kx::nothingWaitingMessage(st_.GlobalInf.get()));
    return;
  }

  setRunControlsEnabled(false);
  changeCaption_ = btnFFMChange->text();
  btnFFMChange->setText(kx::stopCaption(st_.GlobalInf.get()));
  Image1->show();
  LoadGifTwo();
  FGIFState = QStringLiteral("2");
  engine_.setFilesAtOnce(
      kx::filesAtOnce(st_.GlobalInf ? st_.GlobalInf->GetFFM_Files_At_Once() : QString(), QThread::idealThreadCount()));
  lblTimeLeft->clear();
  timeLeftTimer_.start();
  // Side by side each running row shows its own percentage, as the labels follow one file.
  engine_.list().setShowPercent(engine_.filesAtOnce() > 1);
  labelFile_.clear();
  // The template and the output choice are read as the run comes to each file; the
  // executable stays the one found now.
  auto run = std::make_unique<kx::MediaRun>([this, exePath] {
    return kx::MediaFileSettings{exePath,
                                 selected.Parameter,
                                 raFFMSame->isChecked(),
                                 kx::resolveUserFolder(ediFFMUserPath->text(), platform_.homeDir()),
                                 st_.strCurrentPath,
                                 why_,
                                 st_.GlobalInf ? st_.GlobalInf->GetCV_Lbl_Size() : QString(),
                                 st_.leftovers};
  });
  connect(run.get(), &kx::MediaRun::jobMade, this, &MediaTab::followJob);
  engine_.start(std::move(run));
}

void MediaTab::followJob(kx::MediaJob* job, quint64 id) {
  connect(job, &kx::MediaJob::fileLabel, this, [this, id](const QString& text) { showFileLabel(id, 0, text); });
  connect(job, &kx::MediaJob::sizeLabel, this, [this, id](const QString& text) { showFileLabel(id, 1, text); });
  const bool oneAtATime = engine_.filesAtOnce() == 1;
  connect(job, &kx::MediaJob::conversionStarts, this, [this, id, oneAtATime] {
    ProgressBar1->show();
    if (oneAtATime) {
      kx::setLabelText(lblPer, QStringLiteral("0%"));
      ProgressBar1->setValue(0);
    } else {
      showRunShare();
    }
    consoleFile_ = id;
    Q_EMIT consoleCleared();
  });
  if (oneAtATime)
    connect(job, &kx::MediaJob::shownProgress, this, [this](int position, const QString& label) {
      ProgressBar1->setValue(position);
      kx::setLabelText(lblPer, label);
    });
}

void MediaTab::showRunShare() {
  const int percent = int(engine_.share().share * 100);
  ProgressBar1->setValue(percent);
  kx::setLabelText(lblPer, QString::number(percent) + QLatin1Char('%'));
}

void MediaTab::showFileLabel(quint64 id, int which, const QString& text) {
  if (labelFile_.set(id, which, text)) kx::setLabelText(which == 0 ? lblFN : lblSize, text);
}

void MediaTab::followNextLabelFile(quint64 endedId) {
  if (!labelFile_.ended(endedId)) return;
  kx::setLabelText(lblFN, labelFile_.text(0));
  kx::setLabelText(lblSize, labelFile_.text(1));
}

void MediaTab::showTimeLeft() {
  const std::optional<double> left = engine_.timeLeft();
  if (!left) return;
  kx::setLabelText(lblTimeLeft, kx::timeLeftLabel(*left, st_.GlobalInf ? st_.GlobalInf->GetCV_TimeLeft() : QString()));
}

void MediaTab::onFileStarted(quint64 id, const QString& startLine) {
  labelFile_.started(id);
  log_->insertFirst(id, startLine);
}

QString MediaTab::ffmpegDir() const {
  return st_.configDir() + (platform_.isWin64() ? QStringLiteral("FFMPeg_Linux64") : QStringLiteral("FFMPeg_Linux32"));
}

void MediaTab::readDetails(quint64 id, const QString& path) {
  // Looked for again until found: the FFmpeg folder may be filled while Korvex runs.
  if (probes_.tool().isEmpty()) probes_.setTool(kx::findProbeTool(ffmpegDir()));
  probes_.add(id, path);
}

void MediaTab::holdDetailsWhileRunFillsProcessors() {
  probes_.hold(engine_.running() && engine_.runningIds().size() >= QThread::idealThreadCount());
}

void MediaTab::followListForDetails() {
  connect(&probes_, &kx::ProbeQueue::read, this, &MediaTab::onDetailsRead);
  // Rows that leave the list are not read, or no longer.
  const kx::WorkList* list = &engine_.list();
  connect(list, &QAbstractItemModel::rowsAboutToBeRemoved, this, [this](const QModelIndex&, int first, int last) {
    for (int i = first; i <= last; ++i) probes_.remove(engine_.at(i).id);
  });
  connect(list, &QAbstractItemModel::modelAboutToBeReset, this, [this] { probes_.clear(); });
  for (auto changed : {&QAbstractItemModel::rowsInserted, &QAbstractItemModel::rowsRemoved})
    connect(list, changed, this, &MediaTab::showTotals);
  connect(list, &QAbstractItemModel::modelReset, this, &MediaTab::showTotals);
  // A row's state or details change the whole row; a running row's percentage alone is progress.
  connect(list, &QAbstractItemModel::dataChanged, this, [this](const QModelIndex& topLeft) {
    if (topLeft.column() == 0) showTotals();
  });
}

void MediaTab::onDetailsRead(quint64 id, const kx::MediaDetails& d) {
  const int index = engine_.indexOf(id);
  if (index < 0) return;
  const QString size = kx::fileSizeText(d.fileSize);
  if (d.result == kx::ProbeResult::Unreadable) {
    // Said at once; the row stays waiting, and its run has the last word.
    engine_.setDetails(id, {QString(), QString(), QString(), size});
    engine_.setWaitingReason(id, kx::failureText(d.failure, why_));
    return;
  }
  // A file already begun has the length its conversion reads.
  const bool waiting = engine_.at(index).state == kx::RowState::Waiting;
  engine_.setDetails(id,
                     {kx::durationText(d.duration), kx::pictureSizeText(d.width, d.height),
                      kx::codecsText(d.videoCodec, d.audioCodec), size},
                     waiting && d.duration > 0 ? d.duration : -1);
}

void MediaTab::showTotals() {
  if (!lblTotals) return;
  const kx::ListTotals totals = kx::waitingTotals(engine_.list());
  const QString words = kx::textOr(st_.GlobalInf.get(), &TGlobalInfo::GetCV_Lbl_TotalMedia,
                                   QStringLiteral("Waiting: %1 files, %2 in all"));
  lblTotals->setText(kx::totalsText(totals, words, kx::durationText(totals.units)));
}

void MediaTab::onFileEnded(quint64 id, const kx::JobEnd& end) {
  if (engine_.filesAtOnce() > 1) {
    showRunShare();
  } else if (end.ok) {
    ProgressBar1->setValue(100);
    kx::setLabelText(lblPer, QStringLiteral("100.00%"));
  }
  log_->replace(id, end.logLine, end.reason);
  followNextLabelFile(id);
}

void MediaTab::onFileStopped(quint64 id) {
  log_->remove(id);
  followNextLabelFile(id);
}

void MediaTab::onRunEnded() {
  consoleFile_ = 0;
  timeLeftTimer_.stop();
  lblTimeLeft->clear();
  if (engine_.stopped()) {
    // A stopped run leaves its files waiting, and says so.
    LoadGifOne();
    FGIFState = QStringLiteral("0");
    lblFN->clear();
  } else {
    // The end shows whether every file of this run converted.
    if (engine_.failedCount() > 0)
      LoadGifThreeFailures();
    else
      LoadGifThree();
    FGIFState = QStringLiteral("3");
    const QString words =
        kx::textOr(st_.GlobalInf.get(), &TGlobalInfo::GetCV_Lbl_ConvertOver, QStringLiteral("[ %1 ] Convert Over."));
    kx::setLabelText(lblFN, QString(words).replace(QStringLiteral("%1"), kx::trimText(selected.MENU)) +
                                QLatin1Char(' ') +
                                kx::runSummary(st_.GlobalInf.get(), engine_.finishedCount(), engine_.failedCount()));
  }
  labelFile_.clear();
  setRunControlsEnabled(true);
  btnFFMChange->setText(changeCaption_);
  lblSize->clear();
  lblPer->clear();
  ProgressBar1->hide();
}

void MediaTab::abortRun() { engine_.abort(); }

bool MediaTab::typeTakesFiles() {
  if (ListView1->selectedItems().isEmpty()) {
    dialogs_.message(window(), kx::textOr(st_.GlobalInf.get(), &TGlobalInfo::GetCV_Msg_SelectItem,
                                          QStringLiteral("Select the item you want to transform")));
    return false;
  }
  if (SuffixList.isEmpty()) {
    dialogs_.message(window(), kx::textOr(st_.GlobalInf.get(), &TGlobalInfo::GetCV_Msg_InputFormatError,
                                          QStringLiteral("Selected the item Input_Format Error")));
    return false;
  }
  return true;
}

kx::OfferedFiles MediaTab::takeFiles(const QList<QByteArray>& paths) {
  const kx::OfferedFiles offer =
      kx::sortOffer(paths, [this](const QString& file) { return kx::acceptedForMedia(file, SuffixList); });
  for (const QString& file : offer.taken) addToWaitingList(file, true);
  return offer;
}

QStringList MediaTab::takeDrop(const QList<QByteArray>& paths) {
  if (!typeTakesFiles()) return {};
  return takeFiles(paths).unusable;
}

void MediaTab::addFilesClick() {
  // The type comes first: without one, choosing files would be in vain.
  if (!typeTakesFiles()) return;
  const TGlobalInfo* g = st_.GlobalInf.get();
  const QStringList files = kx::chooseFiles(
      dialogs_, window(),
      kx::textOr(g, &TGlobalInfo::GetCV_Dlg_Title_Media, QStringLiteral("Add video or audio files to convert")),
      SuffixList, *st_.GlobalInf, &TGlobalInfo::GetAddFiles_Folder_Media, &TGlobalInfo::SetAddFiles_Folder_Media,
      platform_.homeDir());
  const kx::OfferedFiles offer = takeFiles(kx::chosenPaths(files));
  if (!offer.refused.isEmpty())
    dialogs_.message(window(),
                     kx::refusedFilesMessage(offer.refused, g->GetKorvex_Msg04(), SuffixList, g->GetCV_Msg_Accepted()));
}

void MediaTab::stopRun() {
  if (engine_.running()) btnFFMChangeClick();
}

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
  const QString path = st_.configDir() + QStringLiteral("Korvex_status_Failures.gif");
  if (QFileInfo::exists(path))
    kx::loadGif(Image1, path, dialogs_);
  else
    LoadGifThree();
  // Said also when the animation is the plain finished one.
  Image1->setAccessibleName(kx::runStatusName(kx::RunStatus::FinishedWithFailures));
}

void MediaTab::showWaitingAtStart() {
  LoadGifOne();
  FGIFState = QStringLiteral("0");
}
