/*
 * Keeps each failed log line's reason as the tooltip property of the line's own character format,
 * so the reason moves with its text. reasonOf reads the first fragment of a block that has a
 * tooltip. An event filter on the log's viewport answers tooltip events with the reason under the
 * pointer, and cursor or content changes copy the reason of the cursor's line into the log's
 * accessible description.
 */
#include "widgets/LogReasons.h"

#include <QHelpEvent>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QToolTip>

namespace kx {

QString plainToolTip(const QString& text) {
  // Only text Qt would take as markup is wrapped: escaping shows it as written and pre keeps its
  // spaces and breaks, e.g. "<b>.txt" becomes "<p style='white-space:pre'>&lt;b&gt;.txt</p>".
  if (!Qt::mightBeRichText(text)) return text;
  return QStringLiteral("<p style='white-space:pre'>") + text.toHtmlEscaped() + QStringLiteral("</p>");
}

namespace {
// The reason a line of the log carries; empty for other lines.
QString reasonOf(const QTextBlock& block) {
  // A block's fragments are read in order; the first non-empty tooltip wins.
  for (auto it = block.begin(); !it.atEnd(); ++it) {
    const QString reason = it.fragment().charFormat().toolTip();
    if (!reason.isEmpty()) return reason;
  }
  return {};
}
}  // namespace

LogReasons::LogReasons(QPlainTextEdit* log) : QObject(log), log_(log) {
  log->viewport()->installEventFilter(this);
  // A screen reader reads the reason of the line the keyboard's cursor is on as the log's
  // description.
  connect(log, &QPlainTextEdit::cursorPositionChanged, this, &LogReasons::describeCursorLine);
  // A line replaced under a cursor that did not move changes its reason too, so content changes
  // also update the description.
  connect(log->document(), &QTextDocument::contentsChanged, this, &LogReasons::describeCursorLine);
}

void LogReasons::describeCursorLine() {
  const QString reason = reasonOf(log_->textCursor().block());
  // Set only on a change, so moving within a line sends no new description.
  if (log_->accessibleDescription() != reason) log_->setAccessibleDescription(reason);
}

QTextCharFormat LogReasons::lineFormat(const QString& reason) {
  QTextCharFormat format;
  // An empty reason leaves a plain format, so writing a good result over a failed line drops its
  // old reason.
  if (!reason.isEmpty()) format.setToolTip(reason);
  return format;
}

QString LogReasons::reasonAt(const QPoint& viewportPos) const {
  const QTextCursor at = log_->cursorForPosition(viewportPos);
  const QRect line = log_->cursorRect(at);
  // cursorForPosition also answers for points below the last line; checking the line's rectangle
  // keeps that blank space from showing the last line's reason.
  if (viewportPos.y() < line.top() || viewportPos.y() > line.bottom()) return {};
  return reasonOf(at.block());
}

bool LogReasons::eventFilter(QObject* watched, QEvent* event) {
  if (watched == log_->viewport() && event->type() == QEvent::ToolTip) {
    const auto* help = static_cast<QHelpEvent*>(event);
    const QString reason = reasonAt(help->pos());
    if (reason.isEmpty())
      QToolTip::hideText();
    else
      QToolTip::showText(help->globalPos(), plainToolTip(reason), log_->viewport());
    // The tooltip event is always consumed, so the log shows no other tooltip over its view.
    return true;
  }
  return QObject::eventFilter(watched, event);
}

}  // namespace kx
