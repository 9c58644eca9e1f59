#include "widgets/LogReasons.h"

#include <QHelpEvent>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QToolTip>

namespace kx {

QString plainToolTip(const QString& text) {
  if (!Qt::mightBeRichText(text)) return text;
  return QStringLiteral("<p style='white-space:pre'>") + text.toHtmlEscaped() + QStringLiteral("</p>");
}

LogReasons::LogReasons(QPlainTextEdit* log) : QObject(log), log_(log) { log->viewport()->installEventFilter(this); }

QTextCharFormat LogReasons::lineFormat(const QString& reason) {
  QTextCharFormat format;
  if (!reason.isEmpty()) format.setToolTip(reason);
  return format;
}

QString LogReasons::reasonAt(const QPoint& viewportPos) const {
  const QTextCursor at = log_->cursorForPosition(viewportPos);
  const QRect line = log_->cursorRect(at);
  if (viewportPos.y() < line.top() || viewportPos.y() > line.bottom()) return {};
  const QTextBlock block = at.block();
  for (auto it = block.begin(); !it.atEnd(); ++it) {
    const QString reason = it.fragment().charFormat().toolTip();
    if (!reason.isEmpty()) return reason;
  }
  return {};
}

bool LogReasons::eventFilter(QObject* watched, QEvent* event) {
  if (watched == log_->viewport() && event->type() == QEvent::ToolTip) {
    const auto* help = static_cast<QHelpEvent*>(event);
    const QString reason = reasonAt(help->pos());
    if (reason.isEmpty())
      QToolTip::hideText();
    else
      QToolTip::showText(help->globalPos(), plainToolTip(reason), log_->viewport());
    return true;
  }
  return QObject::eventFilter(watched, event);
}

}  // namespace kx
