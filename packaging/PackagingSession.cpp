/*
 * Sits between the packaging tab and the run machinery: it keeps the settings' extension lists,
 * the tool path found by check() or openPackagingTool(), and a callback that reads the input lines
 * wherever a view keeps them. check() comes before start(): check() stores the tool path in
 * FScramble along with any medium recognition it made, and start() uses that recognition once, in
 * place of the form's folders, before it hands the run to the RunEngine. Medium recognition, log
 * naming and ejection go to MediumRecognition, MediumCommands and the platform's disk service, and
 * their results come back as texts for the view. When the engine ends a run, runEnded carries the
 * lines still left.
 */
#include "packaging/PackagingSession.h"

#include <QDateTime>
#include <QFileInfo>

#include <utility>

#include "config/GlobalInfo.h"
#include "config/KorvexState.h"
#include "packaging/PackagingJob.h"
#include "packaging/ScrambleCommand.h"
#include "platform/DiskService.h"
#include "platform/FileSystem.h"
#include "platform/Platform.h"
#include "util/FileNames.h"
#include "util/TextRules.h"

namespace kx {

PackagingSession::PackagingSession(KorvexState& state, const Platform& platform, QObject* parent)
    : QObject(parent), st_(state), platform_(platform), engine_(std::chrono::milliseconds(0)) {
  // The lines are read at the moment the run ends, so edits the user made during the run count in
  // the lines left.
  connect(&engine_, &RunEngine::runEnded, this,
          [this] { Q_EMIT runEnded(PackagingInputList::linesLeftAfterRun(lines_(), engine_)); });
}

void PackagingSession::applySettings(const PackagingSettings& s) {
  Encryption_name_extensionList = s.nameExtensions;
  Encryption_body_extensionList = s.bodyExtensions;
  Stream_extensionList = s.streamExtensions;
  // The run choice starts from the saved settings, so a session without a view still has one.
  setRunChoice(s.autoDetection, s.tvStreamChecked);
}

PackagingSession::Offer PackagingSession::offer(const QString& path) {
  switch (offerForPackaging(path, Encryption_name_extensionList)) {
    case PackagingOffer::Accept:
      return {inputs_.lineFor(path), {}};
    case PackagingOffer::Reject: {
      // The tab's message, then what the tab takes.
      QString text = visibleName(extractFileName(path)) + QStringLiteral("\r\n") + st_.GlobalInf->GetKorvex_Msg04();
      // The accepted-types line is added only when it has text, so an empty result leaves no
      // trailing line break.
      const QString accepted = acceptedTypesLine(Encryption_name_extensionList, st_.GlobalInf->GetCV_Msg_Accepted());
      if (!accepted.isEmpty()) text += QStringLiteral("\r\n") + accepted;
      return {{}, text};
    }
    case PackagingOffer::Skip:
      break;
  }
  // Skip leaves the switch with both strings null, which the view takes as nothing to add and
  // nothing to tell.
  return {};
}

SavedPackagingList PackagingSession::savedList() const {
  SavedPackagingList list;
  const QStringList inputs = inputPaths();
  // Rows are numbered from 1 in list order and all start as Waiting; two paths give rows 1 and 2.
  for (int i = 0; i < inputs.size(); ++i) list.rows << SavedRow{i + 1, inputs[i], RowState::Waiting, {}};
  return list;
}

QList<PackagingSession::Offer> PackagingSession::offerDropped(const QStringList& paths) {
  QList<Offer> offers;
  for (const QString& path : paths)
    if (QFileInfo(path).isFile()) offers << offer(path);
  return offers;
}

QStringList PackagingSession::unusableFiles(const QList<QByteArray>& unusable) {
  QStringList shown;
  for (const QByteArray& path : unusable)
    if (isFileBytes(path)) shown << shownBytes(path);
  return shown;
}

// A new recognition is built on each call from the current global info and config folder.
MediumRecognition PackagingSession::recognition() const { return {*st_.GlobalInf, st_.configDir()}; }

MediumRecognitionResult PackagingSession::recogniseByButton() {
  return recognition().byButton(platform_.removableDrives());
}

std::optional<MediumRecognitionResult> PackagingSession::drivesChanged(bool tabShown, bool autoDetection) {
  return recognition().drivesChanged(platform_.removableDrives(), tabShown, autoDetection);
}

void PackagingSession::setRunChoice(bool autoDetection, bool tvStream) {
  autoDetection_ = autoDetection;
  tvStream_ = tvStream;
}

PackagingStartCheck PackagingSession::check(const PackagingForm& form) {
  PackagingStart start(*st_.GlobalInf, platform_, st_.configDir());
  PackagingStartCheck check = start.check(form);
  // toolPath is unset when the check stopped before its search, and FScramble then keeps the tool
  // found earlier. A search that found nothing sets it to empty.
  if (check.toolPath) FScramble = *check.toolPath;
  // Overwritten on every check, so a check that recognised nothing clears an earlier result.
  recognisedByCheck_ = check.recognition;
  if (check.stop == PackagingStartCheck::Stop::NoInputs) inputs_.forgetShownPaths();
  return check;
}

SessionStart PackagingSession::start(const PackagingForm& form) {
  SessionStart r;
  // A second start during a run returns started false and leaves the engine untouched.
  if (engine_.running()) return r;
  PackagingForm f = form;
  // std::exchange takes the recognition and clears it in one step, so only this start uses it; a
  // later start without a new check uses the form's folders.
  if (const std::optional<MediumRecognitionResult> found = std::exchange(recognisedByCheck_, std::nullopt)) {
    f.contentFolder = found->contentFolder;
    f.workFolder = found->workFolder;
  }
  const PackagingRunSettings settings =
      PackagingStart(*st_.GlobalInf, platform_, st_.configDir())
          .settings(f, FScramble, Encryption_name_extensionList, Encryption_body_extensionList, Stream_extensionList);
  // The choice reads the members through lambdas, so a box toggled during the run counts for each
  // later file.
  const PackagingChoice choice{[this] { return autoDetection_; }, [this] { return tvStream_; }};
  // The list's paths as they stand now are the run's items; each line is read again when the
  // run comes to it, so the list stays the user's to change during the run.
  engine_.clear();
  for (const QString& path : inputPaths()) engine_.add(path);
  // A line removed during the run makes value(i) return an empty string instead of reading past
  // the end.
  auto run = std::make_unique<PackagingRun>(settings, choice, [this](int i) { return inputPaths().value(i); });
  // Each job is connected as it is made, so its messages reach the session's message signal.
  connect(run.get(), &PackagingRun::jobMade, this,
          [this](PackagingJob* job) { connect(job, &PackagingJob::message, this, &PackagingSession::message); });
  r.started = engine_.start(std::move(run));
  return r;
}

QString PackagingSession::proposedLogName() { return kx::proposedLogName(QDateTime::currentDateTime()); }

PackagingSession::LogTarget PackagingSession::logTarget(const QString& chosen) const {
  LogTarget t{forceTxtExtension(chosen), {}};
  // The dialog asked about the name chosen, not about the ".txt" name written instead.
  const QFileInfo target(t.path);
  // The question is set only when the .txt name differs from the chosen one and something, even a
  // symlink, already stands there.
  if (t.path != chosen && (target.exists() || target.isSymLink()))
    t.question = visibleName(t.path) + QStringLiteral("\r\n") + st_.GlobalInf->GetKorvex_Msg13();
  return t;
}

QString PackagingSession::openPackagingTool() {
  const PackagingToolOpening opening =
      MediumCommands(*st_.GlobalInf).openPackagingTool(MediumRecognition::mediumDrive(platform_.removableDrives()));
  // Replaced even when the opening found no tool, so FScramble can become empty here.
  FScramble = opening.toolPath;
  return opening.message;
}

std::optional<QString> PackagingSession::driveToEject() const {
  const QString drive = MediumRecognition::mediumDrive(platform_.removableDrives());
  if (MediumCommands(*st_.GlobalInf).leave(drive) != MediumLeaving::EjectDrive) return std::nullopt;
  return drive;
}

void PackagingSession::eject(const QString& drive, std::function<void(const QString& failure)> done) {
  // The callback captures this, so the session must still exist when the disk service reports
  // back.
  platform_.diskService().ejectMedium(drive, [this, done = std::move(done)](const MediumEjection& ejection) {
    done(MediumCommands(*st_.GlobalInf).ejectionMessage(ejection));
  });
}

}  // namespace kx
