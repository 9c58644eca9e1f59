#pragma once

#include <QObject>
#include <QString>
#include <QTimer>

#include <functional>

namespace kx {

class RunEngine;

// The time left of a run as its views show it: read from the engine twice a second (as often
// as a person reads a changing time) while the run works, in the user's words.
class TimeLeftTicker : public QObject {
  Q_OBJECT
 public:
  // words: the language file's words for the label ("%1" the time), read at each tick.
  TimeLeftTicker(RunEngine& engine, std::function<QString()> words, QObject* parent = nullptr);
  // The label empties, and the ticks begin; stop() empties it again.
  void start();
  void stop();

 Q_SIGNALS:
  void text(const QString& label);

 private:
  RunEngine& engine_;
  std::function<QString()> words_;
  QTimer timer_;
};

}  // namespace kx
