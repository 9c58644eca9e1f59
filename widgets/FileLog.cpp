#include "widgets/FileLog.h"

#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include "widgets/LogReasons.h"

namespace kx {

FileLog::FileLog(QPlainTextEdit* log) : QObject(log), log_(log), reasons_(new LogReasons(log)) {}

namespace {
// The block of the log line of file `id`; an invalid block when it has none.
QTextBlock logLineOf(QTextDocument* log, quint64 id) {
  for (QTextBlock b = log->firstBlock(); b.isValid(); b = b.next())
    if (b.userState() == int(id)) return b;
  return {};
}
}  // namespace

void FileLog::insertFirst(quint64 id, const QString& line) {
  QTextDocument* log = log_->document();
  const int below = log->firstBlock().userState();
  QTextCursor c(log);
  c.movePosition(QTextCursor::Start);
  // A plain format, so the new line never takes the reason of the entry below it.
  if (log->isEmpty()) {
    c.insertText(line, QTextCharFormat());
  } else {
    c.insertText(line + QLatin1Char('\n'), QTextCharFormat());
    // Whichever block the split left the old mark on, each line gets its own.
    log->firstBlock().next().setUserState(below);
  }
  log->firstBlock().setUserState(int(id));
}

void FileLog::replace(quint64 id, const QString& line, const QString& reason) {
  const QTextBlock b = logLineOf(log_->document(), id);
  if (!b.isValid()) return;
  QTextCursor c(b);
  c.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
  c.insertText(line, LogReasons::lineFormat(reason));
}

void FileLog::remove(quint64 id) {
  QTextDocument* log = log_->document();
  const QTextBlock b = logLineOf(log, id);
  if (!b.isValid()) return;
  // The line goes with one line break; the line that keeps its place keeps its own mark.
  const QTextBlock kept = b.next().isValid() ? b.next() : b.previous();
  const int keptState = kept.isValid() ? kept.userState() : -1;
  QTextCursor c(log);
  if (b.next().isValid()) {
    c.setPosition(b.position());
    c.setPosition(b.next().position(), QTextCursor::KeepAnchor);
  } else {
    c.setPosition(b.previous().isValid() ? b.position() - 1 : b.position());
    c.setPosition(b.position() + b.length() - 1, QTextCursor::KeepAnchor);
  }
  const int at = c.selectionStart();
  c.removeSelectedText();
  if (kept.isValid()) log->findBlock(at).setUserState(keptState);
}

QString FileLog::reasonAt(const QPoint& viewportPos) const { return reasons_->reasonAt(viewportPos); }

}  // namespace kx
