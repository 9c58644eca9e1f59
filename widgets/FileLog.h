#pragma once

#include <QObject>
#include <QString>

class QPlainTextEdit;
class QPoint;

namespace kx {

class LogReasons;

// A log with one line for each file being worked on, the newest on top. The line is replaced
// by the file's result, whose failure reason goes with it (LogReasons), or goes when the file
// is stopped. Lines are found by the file's id, whatever came or went around them.
class FileLog : public QObject {
 public:
  // Keeps the lines of `log`; the log owns it.
  explicit FileLog(QPlainTextEdit* log);
  void insertFirst(quint64 id, const QString& line);
  void replace(quint64 id, const QString& line, const QString& reason);
  void remove(quint64 id);
  // The reason of the line at that point of the log's view; empty for other lines.
  QString reasonAt(const QPoint& viewportPos) const;

 private:
  QPlainTextEdit* log_;
  LogReasons* reasons_;
};

}  // namespace kx
