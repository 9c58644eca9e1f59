/*
 * Every 500 ms while started, asks the engine for the time left and emits it as a label. A tick
 * without an estimate emits nothing, so the last label stays.
 */
#include "run/TimeLeftTicker.h"

#include "run/RunEngine.h"
#include "run/TimeLeft.h"

namespace kx {

TimeLeftTicker::TimeLeftTicker(RunEngine& engine, std::function<QString()> words, QObject* parent)
    : QObject(parent), engine_(engine), words_(std::move(words)) {
  timer_.setInterval(500);
  connect(&timer_, &QTimer::timeout, this, [this] {
    if (const std::optional<double> left = engine_.timeLeft()) Q_EMIT text(timeLeftLabel(*left, words_()));
  });
}

void TimeLeftTicker::start() {
  Q_EMIT text(QString());
  timer_.start();
}

void TimeLeftTicker::stop() {
  timer_.stop();
  Q_EMIT text(QString());
}

}  // namespace kx
