#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

#include <vector>

#include "config/ListState.h"
#include "media/Catalogue.h"
#include "media/ProbeQueue.h"
#include "run/FollowedFile.h"
#include "run/RunEngine.h"
#include "run/RunNotice.h"
#include "run/SessionStart.h"
#include "run/TimeLeftTicker.h"
#include "util/DropRules.h"

struct KorvexState;
namespace kx {

class MediaJob;
class Platform;

// The media list's session: the conversion types and the one chosen, the output choice, the
// waiting list with the reading of its files' details, and its runs. It decides; a view shows
// what it tells and hands it what the user does.
class MediaSession : public QObject {
  Q_OBJECT
 public:
  MediaSession(KorvexState& state, const Platform& platform, QObject* parent = nullptr);

  RunEngine& engine() { return engine_; }
  const RunEngine& engine() const { return engine_; }
  WorkList& list() { return engine_.list(); }
  QStringList FFMList() const { return engine_.paths(); }
  bool running() const { return engine_.running(); }

  // The conversion types, in the catalogue's order.
  const std::vector<ConversionEntry>& types() const { return types_; }
  // The types of a category ("ALL" for every one) join the list, which the caller emptied.
  CatalogueRead readParameterData(const QString& contentType);
  // The comment file's texts on the listed types, and the start texts.
  CommentRead readCommentData(const QString& path);
  void clearTypes();
  // The start texts of the description and comment boxes, as the boxes show them.
  QString initialDescription() const;
  QString initialComment() const;
  // The user chose a category: the types of it (the first choice, `allCategories`, is every
  // one) take the list's place, the waiting list empties and the start texts come back.
  struct CategoryChange {
    CatalogueRead types;
    CommentRead comments;
  };
  CategoryChange chooseCategory(const QString& category, bool allCategories);
  // The user chose the type at `index`; -1 when the type list has no chosen row (the last
  // type's values stay until another is chosen). False when the index names no type.
  bool chooseType(int index);
  int chosenType() const { return chosen_; }
  // The chosen type's description and comment as their boxes show them.
  QString descriptionText() const;
  QString commentText() const;

  // The chosen conversion type (the L values), and the extensions it takes.
  ConversionEntry selected;
  QString LExe;
  QStringList SuffixList;
  // The start texts of the description and comment boxes, from the comment file.
  QString InitDescription;
  QString InitComment;
  // The last animation chosen by a state change: "0" waiting, "2" running, "3" finished.
  QString FGIFState = QStringLiteral("0");

  // The output: beside each source, or in the typed folder (read as the run comes to a file).
  void setOutput(bool sameAsSource, const QString& userFolder);
  bool sameAsSource() const { return sameAsSource_; }
  QString userFolder() const { return userFolder_; }
  // strCurrentPath + "MyContent"; what the folder edit shows when "this folder" is chosen blank.
  QString defaultUserFolder() const;
  QString userFolderOnChoosing(const QString& typed) const;
  // Where the folder dialog starts.
  QString folderToBrowseFrom() const;

  // A file joins the waiting list and its details are read; a dropped file brings the waiting
  // animation back after a run.
  quint64 add(const QString& path, bool dropped);
  // Why no file can be added now (no type chosen, or one that takes no extension); empty when
  // files are taken.
  QString whyNoFilesTaken() const;
  // The files among the paths that the chosen type takes join the list.
  OfferedFiles takeFiles(const QList<QByteArray>& paths);
  void removeAt(int index);
  // The rows at these indexes leave the list together (none: nothing changes but the animation
  // of an empty list).
  void removeRows(const QList<int>& indexes);
  void clear();

  // Starts a run over the waiting list, or says why it cannot start.
  SessionStart start();
  // The user stops the run: FFmpeg ends, what it wrote goes, the files are waiting again.
  void stop() { engine_.stop(); }
  // Closing: FFmpeg ends and the output of a conversion that was cut off goes.
  void abort() { engine_.abort(); }

  // The kept list, with its type and output choice.
  SavedMediaList savedList() const;
  // Last time's output choice and rows; the type first, when the list holds it, chosen as the
  // user would choose it. Returns the index of that type, or -1.
  int restoreList(const SavedMediaList& list);

  // The waiting files and their length, in the user's words.
  QString totalsText() const;
  // The line under the list: the file the run follows while it runs, the run's summary once it
  // has ended (until rows come or go), else the waiting totals.
  QString statusLineText() const;

 Q_SIGNALS:
  // The status animation to show; FGIFState holds what a state change chose.
  void animation(kx::RunStatus status);
  void runStarted();
  // The labels of the file the run follows: its name and place ("[ 2 / 5 ] : clip.mov") and size.
  void fileLabel(const QString& text);
  void sizeLabel(const QString& text);
  // The bar (0 to 100) and its label: the followed file's share one file at a time, else the run's.
  void progress(int position, const QString& label);
  void timeLeft(const QString& text);
  // The run is over: `summary` for the name label, empty after a stop.
  void runEnded(const QString& summary);
  // The waiting totals or the status line changed.
  void totalsChanged();
  // FFmpeg's console output of the newest conversion: cleared when it starts, then chunk by chunk.
  void consoleCleared();
  void consoleOutput(const QString& chunk);

 private:
  void setAnimation(RunStatus status, bool keepsState = false);
  QString ffmpegDir() const;
  void followJob(MediaJob* job, quint64 id);
  void showRunShare();
  void showFileLabel(quint64 id, int which, const QString& text);
  void followNextLabelFile(quint64 endedId);
  void onFileEnded(quint64 id, const JobEnd& end);
  void onRunEnded();
  void readDetails(quint64 id, const QString& path);
  // A run whose files take every processor comes first: details wait for a free one.
  void holdDetailsWhileRunFillsProcessors();
  void onDetailsRead(quint64 id, const MediaDetails& details);

  KorvexState& st_;
  const Platform& platform_;
  std::vector<ConversionEntry> types_;
  int chosen_ = -1;
  bool sameAsSource_ = true;
  QString userFolder_;
  // Before the engine: it outlives what the engine's last changes tell.
  ProbeQueue probes_;
  RunEngine engine_;
  quint64 consoleFile_ = 0;  // the file the console transcript follows: the newest
  TimeLeftTicker timeLeft_;
  FollowedFile labelFile_;  // the running file the name and size labels belong to
  QString endSummary_;      // the last run's summary, shown until the list's rows change
};

}  // namespace kx
