#pragma once

#include <QObject>
#include <QString>
#include <QTextCharFormat>

class QPlainTextEdit;

namespace kx {

// A tooltip shows its text as written, also a file name that looks like markup.
QString plainToolTip(const QString& text);

// The reasons a log's failed lines carry with their text, shown as the line's tooltip when
// the pointer rests on it.
class LogReasons : public QObject {
 public:
  // Watches the log's view; the log owns it.
  explicit LogReasons(QPlainTextEdit* log);
  // The format of a line's text that carries its reason, so the reason stays with its line as
  // other lines come and go.
  static QTextCharFormat lineFormat(const QString& reason);
  // The reason of the line at that point of the log's view; empty for other lines.
  QString reasonAt(const QPoint& viewportPos) const;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void describeCursorLine();
  QPlainTextEdit* log_;
};

}  // namespace kx
