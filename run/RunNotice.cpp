/*
 * Turns a run's end into notice texts and names a tab's status. A caption loses its "&" marks and
 * its surrounding spaces before it fills the title template, and the two counts fill the body.
 */
#include "run/RunNotice.h"

#include "util/CommandLine.h"
#include "util/TextRules.h"

namespace kx {

// Each "&" is skipped and the character after it is kept as it is, so "&&" gives "&" and "Sa&ve"
// gives "Save". A lone "&" at the end is dropped.
QString shownCaption(const QString& caption) {
  QString out;
  for (qsizetype i = 0; i < caption.size(); ++i) {
    if (caption.at(i) == QLatin1Char('&')) {
      if (i + 1 >= caption.size()) break;
      ++i;
    }
    out += caption.at(i);
  }
  return out;
}

QString runStatusName(RunStatus status) {
  switch (status) {
    case RunStatus::Waiting:
      return QStringLiteral("Waiting");
    case RunStatus::Running:
      return QStringLiteral("Running");
    case RunStatus::Finished:
      return QStringLiteral("Finished");
    case RunStatus::FinishedWithFailures:
      return QStringLiteral("Finished with failures");
  }
  return {};
}

NoticeTexts runEndNotice(const QString& tabCaption, int finished, int failed, const QString& titleTemplate,
                         const QString& bodyTemplate) {
  const QString title = titleTemplate.isEmpty() ? QStringLiteral("%1: finished") : titleTemplate;
  const QString body = bodyTemplate.isEmpty() ? QStringLiteral("Finished: %1, failed: %2") : bodyTemplate;
  // One pass: a tab name with "%2" in it stays as it is.
  const QString name = trimText(shownCaption(tabCaption));
  return {substitutePercentArgs(title, name, QString()),
          substitutePercentArgs(body, QString::number(finished), QString::number(failed))};
}

}  // namespace kx
