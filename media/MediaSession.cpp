#include "media/MediaSession.h"

#include <QThread>

#include <algorithm>
#include <functional>
#include <iterator>

#include "config/GlobalInfo.h"
#include "config/KorvexState.h"
#include "config/SettingsFile.h"
#include "media/ConversionCommand.h"
#include "media/MediaProbe.h"
#include "media/MediaRun.h"
#include "platform/Platform.h"
#include "run/FailureReason.h"
#include "run/ListTotals.h"
#include "util/FileNames.h"
#include "util/TextRules.h"
#include "util/UserFolder.h"

namespace kx {

namespace {
// The lines of a text that may hold line breaks; a final line break adds no empty line.
QStringList linesOf(QString text) {
  text.remove(QLatin1Char('\r'));
  if (text.endsWith(QLatin1Char('\n'))) text.chop(1);
  return text.split(QLatin1Char('\n'));
}

// The pieces of a "|"-separated text that are not empty, each as `lines` splits it, one a line.
QString boxText(const QString& text, const std::function<QStringList(const QString&)>& lines) {
  QStringList all;
  for (const QString& piece : text.split(QLatin1Char('|')))
    if (!piece.isEmpty()) all << lines(piece);
  return all.join(QLatin1Char('\n'));
}
}  // namespace

MediaSession::MediaSession(KorvexState& state, const Platform& platform, QObject* parent)
    : QObject(parent),
      st_(state),
      platform_(platform),
      engine_(std::chrono::milliseconds(2000)),
      timeLeft_(engine_, [this] { return st_.GlobalInf ? st_.GlobalInf->GetCV_TimeLeft() : QString(); }) {
  // What is known of each file before its run; the list scrolls sideways to them.
  engine_.list().setDetailColumns(
      {QStringLiteral("Duration"), QStringLiteral("Picture"), QStringLiteral("Codecs"), QStringLiteral("Size")});
  connect(&engine_, &RunEngine::fileStarted, this, [this](quint64 id) { labelFile_.started(id); });
  connect(&engine_, &RunEngine::fileOutput, this, [this](quint64 id, const QString& text) {
    if (id == consoleFile_) Q_EMIT consoleOutput(text);
  });
  connect(&engine_, &RunEngine::fileProgress, this, [this] {
    if (engine_.filesAtOnce() > 1) showRunShare();
  });
  connect(&engine_, &RunEngine::fileEnded, this, &MediaSession::onFileEnded);
  connect(&engine_, &RunEngine::fileStopped, this, &MediaSession::followNextLabelFile);
  connect(&engine_, &RunEngine::runEnded, this, &MediaSession::onRunEnded);
  // Even at the lowest priority, a reading beside a run that fills the processors slows it.
  connect(&engine_, &RunEngine::runStarted, this, &MediaSession::holdDetailsWhileRunFillsProcessors);
  connect(&engine_, &RunEngine::fileStopped, this, &MediaSession::holdDetailsWhileRunFillsProcessors);
  connect(&engine_, &RunEngine::runEnded, this, &MediaSession::holdDetailsWhileRunFillsProcessors);
  connect(&engine_, &RunEngine::fileStarted, this, &MediaSession::holdDetailsWhileRunFillsProcessors);
  connect(&engine_, &RunEngine::fileEnded, this, &MediaSession::holdDetailsWhileRunFillsProcessors);
  connect(&timeLeft_, &TimeLeftTicker::text, this, &MediaSession::timeLeft);

  connect(&probes_, &ProbeQueue::read, this, &MediaSession::onDetailsRead);
  // Rows that leave the list are not read, or no longer.
  const WorkList* list = &engine_.list();
  connect(list, &QAbstractItemModel::rowsAboutToBeRemoved, this, [this](const QModelIndex&, int first, int last) {
    for (int i = first; i <= last; ++i) probes_.remove(engine_.at(i).id);
  });
  connect(list, &QAbstractItemModel::modelAboutToBeReset, this, [this] { probes_.clear(); });
  connect(list, &WorkList::itemsChanged, this, &MediaSession::totalsChanged);
  // A summary belongs to the rows it counted: rows that come or go end it. Details read later
  // and the rows' states do not.
  // (Before the change: the totals are read as it is told.)
  for (const auto rowsChange : {&QAbstractItemModel::rowsAboutToBeInserted, &QAbstractItemModel::rowsAboutToBeRemoved})
    connect(list, rowsChange, this, [this] { endSummary_.clear(); });
  connect(list, &QAbstractItemModel::modelAboutToBeReset, this, [this] { endSummary_.clear(); });
}

CatalogueRead MediaSession::readParameterData(const QString& contentType) {
  CatalogueRead r = kx::readParameterData(catalogueFilePath(st_.programDir), contentType, st_.lumatoFileType);
  types_.insert(types_.end(), std::make_move_iterator(r.rows.begin()), std::make_move_iterator(r.rows.end()));
  r.rows.clear();  // they are the session's now: types()
  return r;
}

CommentRead MediaSession::readCommentData(const QString& path) {
  CommentRead r = kx::readCommentData(path, types_);
  if (r.hasInitTexts) {
    InitDescription = r.InitDescription;
    InitComment = r.InitComment;
  }
  return r;
}

void MediaSession::clearTypes() {
  types_.clear();
  chosen_ = -1;
}

QString MediaSession::initialDescription() const {
  return boxText(InitDescription, [](const QString& piece) { return QStringList{piece}; });
}

QString MediaSession::initialComment() const {
  // A backslash and "n" break the start comment's lines.
  return boxText(InitComment, [](const QString& piece) { return piece.split(QStringLiteral("\\n")); });
}

MediaSession::CategoryChange MediaSession::chooseCategory(const QString& category, bool allCategories) {
  st_.lumatoFile.clear();
  st_.lumatoFileType.clear();
  clearTypes();
  engine_.clear();
  SuffixList.clear();
  CategoryChange change;
  change.types = readParameterData(allCategories ? QStringLiteral("ALL") : category);
  change.comments = readCommentData(st_.sCommandPath);
  setAnimation(RunStatus::Waiting);
  return change;
}

bool MediaSession::chooseType(int index) {
  if (index < 0 || size_t(index) >= types_.size()) {
    chosen_ = -1;
    return false;
  }
  chosen_ = index;
  selected = types_[size_t(index)];
  SuffixList = suffixList(selected.Input_Format);
  LExe = selected.AppExe;
  // A file given at start keeps its list; otherwise a new type starts a new list.
  if (st_.lumatoFileType.isEmpty()) engine_.clear();
  if (FGIFState == QLatin1String("3")) setAnimation(RunStatus::Waiting, true);
  return true;
}

QString MediaSession::descriptionText() const { return boxText(selected.Description, linesOf); }

QString MediaSession::commentText() const {
  return boxText(selected.Comment, [](const QString& piece) { return linesOf(ChangeEnter(piece)); });
}

void MediaSession::setOutput(bool sameAsSource, const QString& userFolder) {
  sameAsSource_ = sameAsSource;
  userFolder_ = userFolder;
}

QString MediaSession::defaultUserFolder() const { return st_.strCurrentPath + QStringLiteral("MyContent"); }

QString MediaSession::userFolderOnChoosing(const QString& typed) const {
  return trimText(typed).isEmpty() ? defaultUserFolder() : typed;
}

QString MediaSession::folderToBrowseFrom() const { return resolveUserFolder(userFolder_, platform_.homeDir()); }

quint64 MediaSession::add(const QString& path, bool dropped) {
  const quint64 id = engine_.add(path);
  readDetails(id, path);
  if (dropped && FGIFState == QLatin1String("3")) setAnimation(RunStatus::Waiting, true);
  return id;
}

QString MediaSession::whyNoFilesTaken() const {
  if (chosen_ < 0)
    return textOr(st_.GlobalInf.get(), &TGlobalInfo::GetCV_Msg_SelectItem,
                  QStringLiteral("Select the item you want to transform"));
  if (SuffixList.isEmpty())
    return textOr(st_.GlobalInf.get(), &TGlobalInfo::GetCV_Msg_InputFormatError,
                  QStringLiteral("Selected the item Input_Format Error"));
  return {};
}

OfferedFiles MediaSession::takeFiles(const QList<QByteArray>& paths) {
  const OfferedFiles offer =
      sortOffer(paths, [this](const QString& file) { return acceptedForMedia(file, SuffixList); });
  for (const QString& file : offer.taken) add(file, true);
  return offer;
}

void MediaSession::removeAt(int index) {
  if (index >= 0 && index < engine_.count()) {
    engine_.removeAt(index);
    // The file given at start was the first row.
    if (!st_.lumatoFile.isEmpty() && index == 0) {
      st_.lumatoFile.clear();
      st_.lumatoFileType.clear();
    }
  }
  if (engine_.count() == 0) setAnimation(RunStatus::Waiting, true);
}

void MediaSession::removeRows(const QList<int>& indexes) {
  if (indexes.isEmpty()) return removeAt(-1);
  QList<int> last = indexes;
  // From the bottom, so the indexes still to go keep their rows.
  std::sort(last.begin(), last.end(), std::greater<int>());
  for (const int index : last) removeAt(index);
}

void MediaSession::clear() {
  if (engine_.count() > 0) {
    engine_.clear();
    Q_EMIT fileLabel(QString());
    Q_EMIT sizeLabel(QString());
  }
  st_.lumatoFile.clear();
  st_.lumatoFileType.clear();
  setAnimation(RunStatus::Waiting, true);
}

QString MediaSession::ffmpegDir() const {
  return st_.configDir() + (platform_.isWin64() ? QStringLiteral("FFMPeg_Linux64") : QStringLiteral("FFMPeg_Linux32"));
}

SessionStart MediaSession::start() {
  SessionStart r;
  if (engine_.running()) return r;
  if (LExe.isEmpty()) {
    r.message = textOr(st_.GlobalInf.get(), &TGlobalInfo::GetCV_Msg_SelectType, QStringLiteral("Select Convert Type."));
    return r;
  }
  const QString exePath = findConversionTool(ffmpegDir(), LExe);
  if (exePath.isEmpty()) {
    r.message = textOr(st_.GlobalInf.get(), &TGlobalInfo::GetCV_Msg_NoFFmpeg,
                       QStringLiteral("FFMpeg Convert Component Is Not Found"));
    return r;
  }
  if (engine_.count() == 0) return r;
  if (engine_.waiting() == 0) {
    r.message = nothingWaitingMessage(st_.GlobalInf.get());
    return r;
  }

  setAnimation(RunStatus::Running);
  engine_.setFilesAtOnce(
      filesAtOnce(st_.GlobalInf ? st_.GlobalInf->GetFFM_Files_At_Once() : QString(), QThread::idealThreadCount()));
  timeLeft_.start();
  // Side by side each running row shows its own percentage, as the labels follow one file.
  engine_.list().setShowPercent(engine_.filesAtOnce() > 1);
  labelFile_.clear();
  // The template and the output choice are read as the run comes to each file; the
  // executable stays the one found now.
  auto run = std::make_unique<MediaRun>([this, exePath] {
    return MediaFileSettings{exePath,
                             selected.Parameter,
                             sameAsSource_,
                             resolveUserFolder(userFolder_, platform_.homeDir()),
                             st_.strCurrentPath,
                             st_.GlobalInf ? causeTexts(*st_.GlobalInf) : CauseTexts{},
                             st_.GlobalInf ? st_.GlobalInf->GetCV_Lbl_Size() : QString(),
                             st_.leftovers};
  });
  connect(run.get(), &MediaRun::jobMade, this, &MediaSession::followJob);
  endSummary_.clear();
  Q_EMIT runStarted();
  engine_.start(std::move(run));
  r.started = true;
  return r;
}

void MediaSession::followJob(MediaJob* job, quint64 id) {
  connect(job, &MediaJob::fileLabel, this, [this, id](const QString& text) { showFileLabel(id, 0, text); });
  connect(job, &MediaJob::sizeLabel, this, [this, id](const QString& text) { showFileLabel(id, 1, text); });
  const bool oneAtATime = engine_.filesAtOnce() == 1;
  connect(job, &MediaJob::conversionStarts, this, [this, id, oneAtATime] {
    if (oneAtATime)
      Q_EMIT progress(0, QStringLiteral("0%"));
    else
      showRunShare();
    consoleFile_ = id;
    Q_EMIT consoleCleared();
  });
  if (oneAtATime) connect(job, &MediaJob::shownProgress, this, &MediaSession::progress);
}

void MediaSession::showRunShare() {
  const int percent = int(engine_.share().share * 100);
  Q_EMIT progress(percent, QString::number(percent) + QLatin1Char('%'));
}

void MediaSession::showFileLabel(quint64 id, int which, const QString& text) {
  if (!labelFile_.set(id, which, text)) return;
  if (which == 0) {
    Q_EMIT fileLabel(text);
    Q_EMIT totalsChanged();
  } else {
    Q_EMIT sizeLabel(text);
  }
}

void MediaSession::followNextLabelFile(quint64 endedId) {
  if (!labelFile_.ended(endedId)) return;
  Q_EMIT fileLabel(labelFile_.text(0));
  Q_EMIT sizeLabel(labelFile_.text(1));
  Q_EMIT totalsChanged();
}

void MediaSession::onFileEnded(quint64 id, const JobEnd& end) {
  if (engine_.filesAtOnce() > 1)
    showRunShare();
  else if (end.ok)
    Q_EMIT progress(100, QStringLiteral("100.00%"));
  followNextLabelFile(id);
}

void MediaSession::onRunEnded() {
  consoleFile_ = 0;
  timeLeft_.stop();
  labelFile_.clear();
  Q_EMIT timeLeft(QString());
  QString summary;
  if (engine_.stopped()) {
    // A stopped run leaves its files waiting, and says so.
    setAnimation(RunStatus::Waiting);
  } else {
    // The end shows whether every file of this run converted.
    setAnimation(engine_.failedCount() > 0 ? RunStatus::FinishedWithFailures : RunStatus::Finished);
    const QString words =
        textOr(st_.GlobalInf.get(), &TGlobalInfo::GetCV_Lbl_ConvertOver, QStringLiteral("[ %1 ] Convert Over."));
    summary = QString(words).replace(QStringLiteral("%1"), trimText(selected.MENU)) + QLatin1Char(' ') +
              runSummary(st_.GlobalInf.get(), engine_.finishedCount(), engine_.failedCount());
  }
  endSummary_ = summary;
  Q_EMIT runEnded(summary);
  Q_EMIT totalsChanged();
}

void MediaSession::setAnimation(RunStatus status, bool keepsState) {
  if (!keepsState)
    FGIFState = status == RunStatus::Waiting   ? QStringLiteral("0")
                : status == RunStatus::Running ? QStringLiteral("2")
                                               : QStringLiteral("3");
  Q_EMIT animation(status);
}

void MediaSession::readDetails(quint64 id, const QString& path) {
  // Looked for again until found: the FFmpeg folder may be filled while Korvex runs.
  if (probes_.tool().isEmpty()) probes_.setTool(findProbeTool(ffmpegDir()));
  probes_.add(id, path);
}

void MediaSession::holdDetailsWhileRunFillsProcessors() {
  probes_.hold(engine_.running() && engine_.runningIds().size() >= QThread::idealThreadCount());
}

void MediaSession::onDetailsRead(quint64 id, const MediaDetails& d) {
  const int index = engine_.indexOf(id);
  if (index < 0) return;
  const QString size = fileSizeText(d.fileSize);
  if (d.result == ProbeResult::Unreadable) {
    // Said at once; the row stays waiting, and its run has the last word.
    engine_.setDetails(id, {QString(), QString(), QString(), size});
    engine_.setWaitingReason(id, failureText(d.failure, st_.GlobalInf ? causeTexts(*st_.GlobalInf) : CauseTexts{}));
    return;
  }
  // A file already begun has the length its conversion reads.
  const bool waiting = engine_.at(index).state == RowState::Waiting;
  engine_.setDetails(
      id, {durationText(d.duration), pictureSizeText(d.width, d.height), codecsText(d.videoCodec, d.audioCodec), size},
      waiting && d.duration > 0 ? d.duration : -1, pictureLoad(selected.Parameter, d.width, d.height));
}

SavedMediaList MediaSession::savedList() const {
  SavedMediaList list;
  list.typeId = selected.Conv_ID;
  list.typeTitle = selected.Title;
  list.sameAsSource = sameAsSource_;
  list.userFolder = userFolder_;
  list.rows = savedRows(engine_.list());
  return list;
}

int MediaSession::restoreList(const SavedMediaList& list) {
  int chosen = -1;
  for (size_t i = 0; i < types_.size(); ++i) {
    if (list.typeId.isEmpty() || types_[i].Conv_ID != list.typeId || types_[i].Title != list.typeTitle) continue;
    // Chosen before the rows come: a choice empties the list.
    chooseType(int(i));
    chosen = int(i);
    break;
  }
  setOutput(list.sameAsSource, list.userFolder);
  const int first = engine_.count();
  addRestoredRows(engine_, list.rows);
  // Rows still to convert are read as added ones are: their details, and their length for the time left.
  for (int i = first; i < engine_.count(); ++i)
    if (engine_.at(i).state == RowState::Waiting) readDetails(engine_.at(i).id, engine_.at(i).path);
  return chosen;
}

QString MediaSession::totalsText() const {
  const ListTotals totals = waitingTotals(engine_.list());
  const QString words = totalsWords(st_.GlobalInf.get(), totals.files, &TGlobalInfo::GetCV_Lbl_OneMedia,
                                    &TGlobalInfo::GetCV_Lbl_TotalMedia, QStringLiteral("Waiting: %1 file, %2 in all"),
                                    QStringLiteral("Waiting: %1 files, %2 in all"));
  return kx::totalsText(totals, words, durationText(totals.units));
}

QString MediaSession::statusLineText() const {
  if (engine_.running()) {
    const QString followed = labelFile_.text(0);
    if (!followed.isEmpty()) return followed;
  }
  return endSummary_.isEmpty() ? totalsText() : endSummary_;
}

}  // namespace kx
