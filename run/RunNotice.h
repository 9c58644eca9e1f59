#pragma once

#include <QString>

namespace kx {

// The notice at the end of a run.
struct NoticeTexts {
  QString summary;
  QString body;
};

// tabCaption: the tab's caption as the window shows it (spaces around it and "&" marks are
// dropped). titleTemplate puts the tab's name for "%1"; bodyTemplate the finished count for
// "%1" and the failed count for "%2". A template the language file leaves empty is taken in
// English.
NoticeTexts runEndNotice(const QString& tabCaption, int finished, int failed, const QString& titleTemplate,
                         const QString& bodyTemplate);

// What a tab's status animation shows, and its name for a screen reader.
enum class RunStatus { Waiting, Running, Finished, FinishedWithFailures };
QString runStatusName(RunStatus status);

// A caption as it is shown: "&&" is "&", a single "&" marks the next letter and is not shown.
QString shownCaption(const QString& caption);

}  // namespace kx
