#include "media/MediaTab.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScopedValueRollback>
#include <QTabWidget>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextEdit>
#include <QTreeWidget>

#include "media/ConversionCommand.h"
#include "util/FileNames.h"
#include "util/FileUtils.h"
#include "util/ProcessRunner.h"
#include "util/TextRules.h"
#include "util/UserFolder.h"
#include "util/platform/Platform.h"
#include "widgets/Dialogs.h"
#include "widgets/GifLoader.h"
#include "widgets/KorvexState.h"
#include "widgets/Widgets.h"

using kx::place;

namespace {
const QString kWaiting = QStringLiteral("Waiting...");
const QString kRunning = QStringLiteral("Running...");
const QString kFinished = QStringLiteral("Finished");
const QString kSkip = QStringLiteral("Skip");
// Each waiting-list row carries an id of its own, so a run finds its row again whatever
// happened to the list meanwhile.
constexpr int kRowIdRole = Qt::UserRole + 1;
// The lines of a text that may hold line breaks; a final line break adds no empty line.
QStringList linesOf(QString text) {
  text.remove(QLatin1Char('\r'));
  if (text.endsWith(QLatin1Char('\n'))) text.chop(1);
  return text.split(QLatin1Char('\n'));
}

}  // namespace

MediaTab::MediaTab(KorvexState& state, const kx::Platform& platform, kx::Dialogs& dialogs, QWidget* parent)
    : QWidget(parent), st_(state), platform_(platform), dialogs_(dialogs) {
  buildControls();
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

  GroupBox4 = place(new QGroupBox(QStringLiteral("出力場所"), this), 18, 186, 362, 120);
  raFFMSame = place(new QRadioButton(QStringLiteral("元ファイルと同じ場所"), GroupBox4), 24, 33);
  raFFMSame->setChecked(true);
  raFFMMyContent = place(new QRadioButton(GroupBox4), 24, 72, 16, 17);
  ediFFMUserPath = place(new QLineEdit(GroupBox4), 40, 70, 292, 21);
  Label1 = place(new kx::ClickLabel(QStringLiteral("+"), GroupBox4), 338, 73);
  Label1->setCursor(Qt::PointingHandCursor);

  mComment = place(new QTextEdit(this), 392, 17, 425, 155);
  mDescription = place(new QTextEdit(this), 392, 186, 425, 120);
  for (QTextEdit* box : {mComment, mDescription}) {
    box->setFont(font13);
    box->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    box->setAcceptRichText(false);
  }

  PageControl2 = place(new QTabWidget(this), 18, 320, 631, 165);
  PageControl2->setFont(font13);
  TabSheet3 = new QWidget;
  TabSheet4 = new QWidget;
  PageControl2->addTab(TabSheet3, QStringLiteral("Waiting List"));
  PageControl2->addTab(TabSheet4, QStringLiteral("Log"));
  ListView2 = kx::makeListView(
      TabSheet3, {{QStringLiteral("No."), 40}, {QStringLiteral("File Name"), 450}, {QStringLiteral("State"), 110}});
  place(ListView2, 0, 2, 622, 134);
  mLog = place(new QPlainTextEdit(TabSheet4), 0, 0, 621, 134);
  mLog->setLineWrapMode(QPlainTextEdit::NoWrap);
  mLog->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  mLog->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);

  lblDAndD = new QLabel(QStringLiteral("※上枠に変換するファイルをドロップして下さい"), this);
  lblDAndD->setFont(font13);
  lblDAndD->setStyleSheet(QStringLiteral("color: blue;"));
  place(lblDAndD, 22, 489);

  btnFFMDelete = place(new QPushButton(QStringLiteral("Delete"), this), 176, 518, 75, 30);
  btnFFMClear = place(new QPushButton(QStringLiteral("Clear"), this), 341, 518, 75, 30);
  btnFFMChange = place(new QPushButton(QStringLiteral("Change"), this), 667, 490, 150, 60);
  btnFFMChange->setFont(kx::pixelFont(24, true));
  btnFFMChange->setStyleSheet(
      QStringLiteral("QPushButton { color: #e8c000; } QPushButton:disabled { color: #b8b8b8; }"));

  Image1 = place(new QLabel(this), 690, 357, 112, 112);
  Image1->setScaledContents(true);
  ProgressBar1 = place(new QProgressBar(this), 512, 528, 76, 17);
  ProgressBar1->setRange(0, 100);
  ProgressBar1->setTextVisible(false);
  ProgressBar1->hide();
  lblFN = place(new QLabel(this), 512, 500);
  lblFN->hide();
  lblSize = place(new QLabel(this), 515, 495);
  lblPer = place(new QLabel(this), 594, 529);

  connect(ComboBox1, &QComboBox::activated, this, [this] { ComboBox1Change(); });
  connect(ListView1, &QTreeWidget::itemSelectionChanged, this, [this] { ListView1Change(); });
  connect(raFFMMyContent, &QRadioButton::clicked, this, [this] { raFFMMyContentClick(); });
  connect(Label1, &kx::ClickLabel::clicked, this, [this] { Label1Click(); });
  connect(PageControl2, &QTabWidget::currentChanged, this, [this](int i) { PageControl2Change(i); });
  connect(btnFFMDelete, &QPushButton::clicked, this, [this] { btnFFMDeleteClick(); });
  connect(btnFFMClear, &QPushButton::clicked, this, [this] { btnFFMClearClick(); });
  connect(btnFFMChange, &QPushButton::clicked, this, [this] { btnFFMChangeClick(); });
}

void MediaTab::clearTypeList() {
  const QScopedValueRollback<bool> filling(fillingTypeList_, true);
  ListView1->clear();
  entries_.clear();
}

void MediaTab::readParameterData(const QString& contentType) {
  const kx::CatalogueRead r =
      kx::readParameterData(kx::catalogueFilePath(st_.programDir), contentType, st_.lumatoFileType);
  if (!r.ok) dialogs_.message(window(), r.error);
  const QScopedValueRollback<bool> filling(fillingTypeList_, true);
  for (const kx::ConversionEntry& e : r.rows) {
    entries_.push_back(e);
    new QTreeWidgetItem(ListView1, {e.Conv_ID, e.Title, e.Conv_Type, e.Conv_ID, e.MENU, e.Input_Format, e.AppExe,
                                    e.Parameter, e.Description, e.Comment});
  }
  if (r.exists && r.ok && r.allCategories) {
    const QSignalBlocker block(ComboBox1);
    ComboBox1->clear();
    ComboBox1->addItem(QStringLiteral("All"));
    ComboBox1->addItems(r.categories);
    ComboBox1->setCurrentIndex(st_.lumatoFileType.isEmpty() ? 0 : -1);
  }
}

void MediaTab::readCommentData(const QString& path) {
  const kx::CommentRead r = kx::readCommentData(path, entries_);
  if (!r.ok) dialogs_.message(window(), r.error);
  for (int i = 0; i < ListView1->topLevelItemCount() && size_t(i) < entries_.size(); ++i) {
    ListView1->topLevelItem(i)->setText(8, entries_[size_t(i)].Description);
    ListView1->topLevelItem(i)->setText(9, entries_[size_t(i)].Comment);
  }
  if (r.hasInitTexts) {
    st_.InitDescription = r.InitDescription;
    st_.InitComment = r.InitComment;
  }
}

void MediaTab::showInitialTexts() {
  QStringList lines;
  for (const QString& piece : st_.InitDescription.split(QLatin1Char('|')))
    if (!piece.isEmpty()) lines << piece;
  mDescription->setPlainText(lines.join(QLatin1Char('\n')));
  lines.clear();
  for (const QString& piece : st_.InitComment.split(QLatin1Char('|')))
    if (!piece.isEmpty()) lines << piece.split(QStringLiteral("\\n"));
  mComment->setPlainText(lines.join(QLatin1Char('\n')));
}

void MediaTab::setWaitingListColour(bool typeChosen) {
  const QColor colour = typeChosen ? QColor(Qt::white) : kx::color3DLight();
  QPalette p = ListView2->palette();
  p.setColor(QPalette::Base, colour);
  ListView2->setPalette(p);
  ListView2->setStyleSheet(kx::listViewStyleSheet(colour));
}

void MediaTab::clearWaitingList() {
  ListView2->clear();
  st_.FFMList.clear();
}

void MediaTab::ComboBox1Change() {
  st_.lumatoFile.clear();
  st_.lumatoFileType.clear();
  const QString category = ComboBox1->currentText();
  clearTypeList();
  clearWaitingList();
  st_.SuffixList.clear();
  readParameterData(category);
  readCommentData(st_.sCommandPath);
  showInitialTexts();
  LoadGifOne();
  st_.FGIFState = QStringLiteral("0");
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
  st_.SuffixList = kx::suffixList(e.Input_Format);
  st_.LExe = e.AppExe;

  QStringList lines;
  for (const QString& piece : e.Description.split(QLatin1Char('|')))
    if (!piece.isEmpty()) lines << linesOf(piece);
  mDescription->setPlainText(lines.join(QLatin1Char('\n')));
  lines.clear();
  for (const QString& piece : e.Comment.split(QLatin1Char('|')))
    if (!piece.isEmpty()) lines << linesOf(kx::ChangeEnter(piece));
  mComment->setPlainText(lines.join(QLatin1Char('\n')));

  if (st_.lumatoFileType.isEmpty()) clearWaitingList();
  if (st_.FGIFState == QLatin1String("3")) LoadGifOne();
  setWaitingListColour(true);
}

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
  const int number = ListView2->topLevelItemCount() + 1;
  auto* row = new QTreeWidgetItem(ListView2, {QString::number(number), kx::visibleName(path), kWaiting});
  row->setData(0, kRowIdRole, ++lastRowId_);
  st_.FFMList << path;
  if (dropped && st_.FGIFState == QLatin1String("3")) LoadGifOne();
}

void MediaTab::btnFFMDeleteClick() {
  QTreeWidgetItem* row = ListView2->currentItem();
  if (row && row->isSelected()) {
    const int index = ListView2->indexOfTopLevelItem(row);
    delete row;
    if (index >= 0 && index < st_.FFMList.size()) st_.FFMList.removeAt(index);
    if (!st_.lumatoFile.isEmpty() && index == 0) {
      st_.lumatoFile.clear();
      st_.lumatoFileType.clear();
    }
  }
  if (ListView2->topLevelItemCount() == 0) LoadGifOne();
}

void MediaTab::btnFFMClearClick() {
  if (ListView2->topLevelItemCount() > 0) {
    clearWaitingList();
    lblFN->clear();
    lblSize->clear();
  }
  st_.lumatoFile.clear();
  st_.lumatoFileType.clear();
  LoadGifOne();
}

void MediaTab::logInsertFirst(const QString& line) {
  QTextCursor c(mLog->document());
  c.movePosition(QTextCursor::Start);
  if (mLog->document()->isEmpty())
    c.insertText(line);
  else
    c.insertText(line + QLatin1Char('\n'));
}

void MediaTab::logReplaceFirst(const QString& line) {
  QTextCursor c(mLog->document()->firstBlock());
  c.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
  c.insertText(line);
}

void MediaTab::btnFFMChangeClick() {
  if (st_.LExe.isEmpty()) {
    dialogs_.message(window(), QStringLiteral("Select Convert Type."));
    return;
  }
  const QString ffmpegDir =
      st_.configDir() + (platform_.isWin64() ? QStringLiteral("FFMPeg_Linux64") : QStringLiteral("FFMPeg_Linux32"));
  const QString exePath = kx::findConversionTool(ffmpegDir, st_.LExe);
  if (exePath.isEmpty()) {
    dialogs_.message(window(), QStringLiteral("FFMpeg Convert Component Is Not Found"));
    return;
  }
  if (st_.FFMList.isEmpty()) return;

  for (QWidget* w : {static_cast<QWidget*>(btnFFMDelete), static_cast<QWidget*>(btnFFMClear),
                     static_cast<QWidget*>(btnFFMChange), static_cast<QWidget*>(ComboBox1)})
    w->setEnabled(false);
  Image1->show();
  LoadGifTwo();
  st_.FGIFState = QStringLiteral("2");

  // The count is read again before every file, so files dropped during the run join it.
  for (int position = 0; position < st_.FFMList.size() && !st_.closing; ++position) {
    QTreeWidgetItem* row = ListView2->topLevelItem(position);
    if (!row) break;
    ListView2->setCurrentItem(row);
    ListView2->scrollToItem(row);
    if (row->text(2) != kWaiting) continue;
    convertRow(position, exePath);
    if (st_.closing) break;
    QCoreApplication::processEvents();
    kx::NoBlockDelay(2000);
  }

  LoadGifThree();
  st_.FGIFState = QStringLiteral("3");
  for (QWidget* w : {static_cast<QWidget*>(btnFFMDelete), static_cast<QWidget*>(btnFFMClear),
                     static_cast<QWidget*>(btnFFMChange), static_cast<QWidget*>(ComboBox1)})
    w->setEnabled(true);
  kx::setLabelText(lblFN, QStringLiteral("[ ") + kx::trimText(selected.MENU) + QStringLiteral(" ]") +
                              QStringLiteral(" Convert Over."));
  lblSize->clear();
  lblPer->clear();
  ProgressBar1->hide();
}

QTreeWidgetItem* MediaTab::waitingRowWithId(quint64 id) const {
  for (int i = 0; i < ListView2->topLevelItemCount(); ++i) {
    QTreeWidgetItem* row = ListView2->topLevelItem(i);
    if (row->data(0, kRowIdRole).toULongLong() == id) return row;
  }
  return nullptr;
}

void MediaTab::convertRow(int position, const QString& exePath) {
  const quint64 rowId = ListView2->topLevelItem(position)->data(0, kRowIdRole).toULongLong();
  // A run that outlives its row (the list was emptied meanwhile) writes nothing to any row.
  auto setState = [&](const QString& state) {
    if (QTreeWidgetItem* row = waitingRowWithId(rowId)) row->setText(2, state);
  };
  // Paths are made absolute so the output lands beside the source and no name can pass
  // for an option.
  const QString source = QFileInfo(st_.FFMList.at(position)).absoluteFilePath();
  const QString fileName = kx::extractFileName(source);
  const QString bare = kx::bareName(fileName);
  const QString folder =
      kx::outputFolder(source, raFFMSame->isChecked(),
                       kx::resolveUserFolder(ediFFMUserPath->text(), platform_.homeDir()), st_.strCurrentPath);
  const QString base = kx::outputBase(folder, bare);
  const QString parameters = selected.Parameter;
  const QString commandLine = kx::commandLineText(exePath, parameters, source, base);
  const QString target = kx::targetFile(commandLine, base);

  // Names are shown with their control characters visible, so a log entry stays one line.
  const QString shownName = kx::visibleName(fileName);
  kx::setLabelText(lblFN, QStringLiteral("[ ") + QString::number(position + 1) + QStringLiteral(" / ") +
                              QString::number(st_.FFMList.size()) + QStringLiteral(" ] : ") + shownName);
  logInsertFirst(QStringLiteral("Changing...    ") + shownName);
  setState(kRunning);
  const QString failed = QStringLiteral("NG    ") + shownName;
  auto skip = [&] {
    logReplaceFirst(failed);
    setState(kSkip);
  };

  qint64 size = 0;
  if (!kx::GetFileLength(source, &size, nullptr)) return skip();
  kx::setLabelText(lblSize, kx::sizeLabel(size));
  if (!QDir().mkpath(folder)) return skip();

  // FFmpeg writes under a name that shows the output is incomplete; only a complete output
  // takes the target's name, so a failure or a kill never leaves a file that passes for a
  // finished one, and an existing target is replaced only by a complete new one.
  QStringList arguments = kx::conversionArguments(parameters, source, base);
  const QString partial = kx::partialOutputPath(target);
  const bool redirected = kx::redirectOutput(arguments, target, partial);
  const QString sourceReal = QFileInfo(source).canonicalFilePath();
  if (QFileInfo::exists(target)) {
    // Never delete or overwrite the source itself: it may be the user's only copy.
    if (QFileInfo(target).canonicalFilePath() == sourceReal) return skip();
    if (kx::IsFileInUse(target)) return skip();
    // Without a partial name (a template that puts something after its output) FFmpeg
    // must find the target's place free, as it always did.
    if (!redirected && !QFile::remove(target)) return skip();
  }
  if (redirected && QFileInfo::exists(partial)) {
    // What a killed run left behind under our own partial name goes.
    if (QFileInfo(partial).canonicalFilePath() == sourceReal || !QFile::remove(partial)) return skip();
  }

  ProgressBar1->show();
  kx::setLabelText(lblPer, QStringLiteral("0%"));
  ProgressBar1->setValue(0);
  kx::DurationAndTime progress;
  Q_EMIT consoleCleared();
  QString console;
  // Whatever stands under this name after a failure is FFmpeg's: a target that was there
  // before is either still in its place (redirected) or was deleted above.
  const QString written = redirected ? partial : target;
  partialOutput_ = written;
  const int code = kx::RunDosCommand1(exePath, arguments, progress,
                                      [this, &console](const QString& chunk, const kx::DurationAndTime& s) {
                                        if (s.iDuration != 0) {
                                          ProgressBar1->setValue(kx::progressPosition(s));
                                          kx::setLabelText(lblPer, kx::progressLabel(s));
                                        }
                                        Q_EMIT consoleOutput(chunk);
                                        console += chunk;
                                      });
  // FFmpeg may exit with 0 after a write error and leave a short file: the console and the
  // file on disk have the last word.
  const bool complete =
      code == 0 && !st_.closing && !kx::consoleReportsWriteError(console, {source, partial, target, base}) &&
      kx::outputIsComplete(written) && (!redirected || kx::promotePartialOutput(partial, target, nullptr));
  partialOutput_.clear();
  if (!complete) {
    QFile::remove(written);
    return skip();
  }
  ProgressBar1->setValue(100);
  kx::setLabelText(lblPer, QStringLiteral("100.00%"));
  logReplaceFirst(QStringLiteral("OK    ") + shownName + QStringLiteral(" → ") +
                  kx::visibleName(kx::extractFileName(target)));
  setState(kFinished);
}

void MediaTab::removePartialOutput() {
  if (!partialOutput_.isEmpty()) QFile::remove(partialOutput_);
}

void MediaTab::LoadGifOne() {
  kx::loadGif(Image1, st_.configDir() + QStringLiteral("Korvex_status_Wait.gif"), dialogs_);
}
void MediaTab::LoadGifTwo() {
  kx::loadGif(Image1, st_.configDir() + QStringLiteral("Korvex_status_Run.gif"), dialogs_);
}
void MediaTab::LoadGifThree() {
  kx::loadGif(Image1, st_.configDir() + QStringLiteral("Korvex_status_Finish.gif"), dialogs_);
}

void MediaTab::showWaitingAtStart() {
  LoadGifOne();
  st_.FGIFState = QStringLiteral("0");
}
