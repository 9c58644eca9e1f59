#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

#include "config/ListState.h"
#include "config/SettingsFile.h"
#include "packaging/MediumCommands.h"
#include "packaging/MediumRecognition.h"
#include "packaging/PackagingInputList.h"
#include "packaging/PackagingStart.h"
#include "run/RunEngine.h"
#include "run/SessionStart.h"
#include "util/DropRules.h"

struct KorvexState;
namespace kx {

class Platform;

// The packaging session: the playback medium, the input list, the extensions the settings
// give, and its runs through the packaging tool found on the medium. It decides; a view shows
// what it tells and hands it what the user does.
class PackagingSession : public QObject {
  Q_OBJECT
 public:
  PackagingSession(KorvexState& state, const Platform& platform, QObject* parent = nullptr);

  RunEngine& engine() { return engine_; }
  const RunEngine& engine() const { return engine_; }
  bool running() const { return engine_.running(); }

  // The full path of the packaging tool found by the last search.
  QString FScramble;
  // The settings' extension lists.
  QStringList Encryption_name_extensionList;
  QStringList Encryption_body_extensionList;
  QStringList Stream_extensionList;
  void applySettings(const PackagingSettings& s);

  // The input list's lines as the user sees and edits them, read where they are kept (a view's
  // editor) each time they count; a run reads each line when it comes to it.
  void readInputLinesFrom(std::function<QStringList()> lines) { lines_ = std::move(lines); }
  // Without a view: the lines themselves.
  void setInputLines(const QStringList& lines) {
    lines_ = [lines] { return lines; };
  }
  // The lines as paths, read now.
  QStringList inputPaths() const { return inputs_.paths(lines_()); }
  // The line that shows a path (one the list takes without the checks of offer()).
  QString lineFor(const QString& path) { return inputs_.lineFor(path); }
  // The input list was emptied.
  void forgetShownPaths() { inputs_.forgetShownPaths(); }
  // A file offered to the input list: the line that shows it, or the message that refuses it;
  // neither for the packaging tool's own outputs (".-" names), which are passed over quietly.
  struct Offer {
    QString line;
    QString refusal;
  };
  Offer offer(const QString& path);
  // The files among a drop's paths, each offered.
  QList<Offer> offerDropped(const QStringList& paths);
  // The input list as it is kept: only files still to go, so each is waiting.
  SavedPackagingList savedList() const;

  // The names to tell of a drop's paths that are not valid text and stand for files.
  static QStringList unusableFiles(const QList<QByteArray>& unusable);

  // The medium: recognised by the button, or again when the removable drives changed.
  MediumRecognitionResult recogniseByButton();
  std::optional<MediumRecognitionResult> drivesChanged(bool tabShown, bool autoDetection);

  // What a run reads as it comes to each file.
  void setRunChoice(bool autoDetection, bool tvStream);
  // The checks before a run, with what they found (the medium, the tool); a question that is
  // asked comes before start().
  PackagingStartCheck check(const PackagingForm& form);
  // Starts a run over the input list with the tool found by check(), into the medium's folders
  // as a recognition by check() found them.
  SessionStart start(const PackagingForm& form);
  // The packaging tool is never cut off: it finishes the file it writes, and no further file starts.
  void stop() { engine_.stopAfterRunningFiles(); }

  // Saving the log: the name proposed now, and where a chosen name writes (always a ".txt"),
  // with the question to ask first when that is another existing file than the one the save
  // dialog asked about (empty: none).
  static QString proposedLogName();
  struct LogTarget {
    QString path;
    QString question;
  };
  LogTarget logTarget(const QString& chosen) const;

  // "Scramble" of the menu: the packaging tool on the medium is opened.
  QString openPackagingTool();
  // "Exit & Dismara": the medium's drive to eject when it has no eject tool of its own (that
  // tool is started instead, and nothing is to be ejected).
  std::optional<QString> driveToEject() const;
  // Ejects the drive without waiting; `done` has the message of a failure, empty otherwise.
  void eject(const QString& drive, std::function<void(const QString& failure)> done);

 Q_SIGNALS:
  // The running file's message for the status line.
  void message(const QString& text);
  // The run is over; `linesLeft` are the input list's lines for another run.
  void runEnded(const QStringList& linesLeft);

 private:
  MediumRecognition recognition() const;

  KorvexState& st_;
  const Platform& platform_;
  RunEngine engine_;
  PackagingInputList inputs_;
  std::function<QStringList()> lines_ = [] { return QStringList(); };
  std::optional<MediumRecognitionResult> recognisedByCheck_;
  bool autoDetection_ = true;
  bool tvStream_ = false;
};

}  // namespace kx
