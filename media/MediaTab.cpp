#include "media/MediaTab.h"

#include <iterator>

#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QHelpEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScopedValueRollback>
#include <QTabWidget>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QToolTip>
#include <QTreeWidget>

#include <cerrno>
#include <filesystem>

#include "media/ConversionCommand.h"
#include "media/ConversionOutput.h"
#include "media/TypeListRow.h"
#include "util/FileNames.h"
#include "util/FileUtils.h"
#include "util/ProcessRunner.h"
#include "util/RunProgress.h"
#include "util/TextRules.h"
#include "util/UserFolder.h"
#include "util/platform/Platform.h"
#include "widgets/Dialogs.h"
#include "widgets/GifLoader.h"
#include "widgets/KorvexState.h"
#include "widgets/Widgets.h"

using kx::place;
using kx::placeCaption;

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

// A tooltip shows its text as written, also a file name that looks like markup.
QString toolTipText(const QString& text) {
  if (!Qt::mightBeRichText(text)) return text;
  return QStringLiteral("<p style='white-space:pre'>") + text.toHtmlEscaped() + QStringLiteral("</p>");
}

// Creates the folder with any missing parents; false with the path and the system's
// reason.
bool makeFolder(const QString& folder, QString* error) {
  std::error_code ec;
  std::filesystem::create_directories(std::filesystem::path(QFile::encodeName(folder).toStdString()), ec);
  if (QFileInfo(folder).isDir()) return true;
  *error = kx::fileFailure(folder, ec ? QString::fromLocal8Bit(ec.message().c_str()) : qt_error_string(ENOTDIR));
  return false;
}

}  // namespace

MediaTab::MediaTab(KorvexState& state, const kx::Platform& platform, kx::Dialogs& dialogs, QWidget* parent)
    : QWidget(parent),
      st_(state),
      platform_(platform),
      dialogs_(dialogs),
      report_(state, platform.desktopSignals(), *this) {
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
  raFFMSame = placeCaption(new QRadioButton(QStringLiteral("元ファイルと同じ場所"), GroupBox4), 24, 33);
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
  mLog->viewport()->installEventFilter(this);

  lblDAndD = new QLabel(QStringLiteral("※上枠に変換するファイルをドロップして下さい"), this);
  lblDAndD->setFont(font13);
  kx::setTextColour(lblDAndD, QPalette::WindowText, Qt::blue);
  placeCaption(lblDAndD, 22, 489);

  btnFFMDelete = place(new QPushButton(QStringLiteral("Delete"), this), 176, 518, 75, 30);
  btnFFMClear = place(new QPushButton(QStringLiteral("Clear"), this), 341, 518, 75, 30);
  btnFFMChange = place(new QPushButton(QStringLiteral("Change"), this), 667, 490, 150, 60);
  btnFFMChange->setFont(kx::pixelFont(24, true));
  kx::setTextColour(btnFFMChange, QPalette::ButtonText, QColor(0xe8, 0xc0, 0x00), QColor(0xb8, 0xb8, 0xb8));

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
    ComboBox1->addItem(QStringLiteral("All"));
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
  kx::setListBackground(ListView2, typeChosen ? QColor(Qt::white) : kx::color3DLight());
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
  // A plain format, so the new line never takes the reason of the entry below it.
  if (mLog->document()->isEmpty())
    c.insertText(line, QTextCharFormat());
  else
    c.insertText(line + QLatin1Char('\n'), QTextCharFormat());
}

void MediaTab::logReplaceFirst(const QString& line, const QString& reason) {
  QTextCursor c(mLog->document()->firstBlock());
  c.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
  // The reason travels with the line's text, so it stays with its entry as newer lines
  // come in above it.
  QTextCharFormat format;
  if (!reason.isEmpty()) format.setToolTip(reason);
  c.insertText(line, format);
}

QString MediaTab::logReasonAt(const QPoint& viewportPos) const {
  const QTextCursor at = mLog->cursorForPosition(viewportPos);
  const QRect line = mLog->cursorRect(at);
  if (viewportPos.y() < line.top() || viewportPos.y() > line.bottom()) return {};
  const QTextBlock block = at.block();
  for (auto it = block.begin(); !it.atEnd(); ++it) {
    const QString reason = it.fragment().charFormat().toolTip();
    if (!reason.isEmpty()) return reason;
  }
  return {};
}

bool MediaTab::eventFilter(QObject* watched, QEvent* event) {
  if (watched == mLog->viewport() && event->type() == QEvent::ToolTip) {
    const auto* help = static_cast<QHelpEvent*>(event);
    const QString reason = logReasonAt(help->pos());
    if (reason.isEmpty())
      QToolTip::hideText();
    else
      QToolTip::showText(help->globalPos(), toolTipText(reason), mLog->viewport());
    return true;
  }
  return QWidget::eventFilter(watched, event);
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
  report_.begin();

  // The count is read again before every file, so files dropped during the run join it.
  bool anySkipped = false;
  for (int position = 0; position < st_.FFMList.size() && !st_.closing; ++position) {
    QTreeWidgetItem* row = ListView2->topLevelItem(position);
    if (!row) break;
    ListView2->setCurrentItem(row);
    ListView2->scrollToItem(row);
    if (row->text(2) != kWaiting) continue;
    report_.fileStarts(rowsInState(ListView2, kWaiting) - 1);
    const bool converted = convertRow(position, exePath);
    if (st_.closing) break;
    anySkipped |= !converted;
    report_.fileEnded(converted);
    QCoreApplication::processEvents();
    kx::NoBlockDelay(2000);
  }

  report_.end();
  // The end shows whether every file of this run converted.
  if (anySkipped)
    LoadGifThreeFailures();
  else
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

bool MediaTab::convertRow(int position, const QString& exePath) {
  const quint64 rowId = ListView2->topLevelItem(position)->data(0, kRowIdRole).toULongLong();
  // A run that outlives its row (the list was emptied meanwhile) writes nothing to any row.
  // A failed row carries its reason as its tooltip.
  auto setState = [&](const QString& state, const QString& reason) {
    QTreeWidgetItem* row = waitingRowWithId(rowId);
    if (!row) return;
    row->setText(2, state);
    for (int column = 0; column < row->columnCount(); ++column) row->setToolTip(column, toolTipText(reason));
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
  // The output is read from the argument list FFmpeg gets, so every name below is the one
  // FFmpeg writes, whatever quotes or blanks the file name holds.
  const kx::ConversionCall call = kx::conversionCall(selected.Parameter, source, base);
  const kx::ConversionOutput& output = call.output;
  const bool single = output.kind == kx::OutputKind::File;
  const QString target = single ? output.path : QString();

  // Names are shown with their control characters visible, so a log entry stays one line.
  const QString shownName = kx::visibleName(fileName);
  kx::setLabelText(lblFN, QStringLiteral("[ ") + QString::number(position + 1) + QStringLiteral(" / ") +
                              QString::number(st_.FFMList.size()) + QStringLiteral(" ] : ") + shownName);
  logInsertFirst(QStringLiteral("Changing...    ") + shownName);
  setState(kRunning, {});
  const QString failed = QStringLiteral("NG    ") + shownName;
  auto skip = [&](const QString& reason) {
    logReplaceFirst(failed, reason);
    setState(kSkip, reason);
    return false;
  };

  qint64 size = 0;
  QString error;
  if (!kx::GetFileLength(source, &size, &error)) return skip(error);
  kx::setLabelText(lblSize, kx::sizeLabel(size));
  if (!makeFolder(folder, &error)) return skip(error);

  // A single output file is written under a name that shows it is incomplete; only a
  // complete output takes the target's name, so a failure or a kill never leaves a file
  // that passes for a finished one, and an existing target is replaced only by a complete
  // new one. Outputs Korvex cannot name (a sequence, an option after the output, no output
  // file) are left to FFmpeg and judged by its exit code.
  QStringList arguments = call.arguments;
  const QString partial = single ? kx::partialOutputPath(target) : QString();
  if (single) arguments[output.argument] = partial;
  const QString sourceReal = QFileInfo(source).canonicalFilePath();
  const QString isSource = QStringLiteral("This is the source file itself");
  if (single && QFileInfo::exists(target)) {
    // Never delete or overwrite the source itself: it may be the user's only copy.
    if (QFileInfo(target).canonicalFilePath() == sourceReal) return skip(kx::fileFailure(target, isSource));
    const QString busy = kx::fileInUseReason(target);
    if (!busy.isEmpty()) return skip(kx::fileFailure(target, busy));
  }
  if (single && QFileInfo::exists(partial)) {
    // What a killed run left behind under our own partial name goes.
    if (QFileInfo(partial).canonicalFilePath() == sourceReal) return skip(kx::fileFailure(partial, isSource));
    QFile leftover(partial);
    if (!leftover.remove()) return skip(kx::fileFailure(partial, leftover.errorString()));
  }
  const QStringList stampsBefore =
      output.kind == kx::OutputKind::Sequence ? kx::sequenceStamps(output.path) : QStringList();

  ProgressBar1->show();
  kx::setLabelText(lblPer, QStringLiteral("0%"));
  ProgressBar1->setValue(0);
  kx::DurationAndTime progress;
  Q_EMIT consoleCleared();
  QString console;
  partialOutput_ = partial;
  const int code = kx::RunDosCommand1(exePath, arguments, progress,
                                      [this, &console](const QString& chunk, const kx::DurationAndTime& s) {
                                        if (s.iDuration != 0) {
                                          ProgressBar1->setValue(kx::progressPosition(s));
                                          kx::setLabelText(lblPer, kx::progressLabel(s));
                                        }
                                        report_.update(kx::mediaFraction(s), rowsInState(ListView2, kWaiting));
                                        Q_EMIT consoleOutput(chunk);
                                        console += chunk;
                                      });
  // FFmpeg may exit with 0 after a write error and leave a short file: the console and the
  // files on disk have the last word.
  kx::ConversionVerdict verdict =
      kx::judgeConversion(output, code, console, {source, partial, output.path, base}, partial, stampsBefore);
  if (st_.closing) verdict = {false, QStringLiteral("Korvex was closed during the conversion")};
  if (verdict.ok && single && !kx::promotePartialOutput(partial, target, &error))
    verdict = {false, kx::fileFailure(target, error)};
  partialOutput_.clear();
  if (!verdict.ok) {
    if (single) QFile::remove(partial);
    return skip(verdict.reason);
  }
  ProgressBar1->setValue(100);
  kx::setLabelText(lblPer, QStringLiteral("100.00%"));
  // Only a name FFmpeg was given follows the arrow; without one the log names the source.
  const QString written = output.kind == kx::OutputKind::Unknown
                              ? QString()
                              : QStringLiteral(" → ") + kx::visibleName(kx::extractFileName(output.path));
  logReplaceFirst(QStringLiteral("OK    ") + shownName + written, {});
  setState(kFinished, {});
  return true;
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
void MediaTab::LoadGifThreeFailures() {
  const QString path = st_.configDir() + QStringLiteral("Korvex_status_Failures.gif");
  if (QFileInfo::exists(path))
    kx::loadGif(Image1, path, dialogs_);
  else
    LoadGifThree();
}

void MediaTab::showWaitingAtStart() {
  LoadGifOne();
  st_.FGIFState = QStringLiteral("0");
}
