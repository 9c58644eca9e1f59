#pragma once

#include <QtGlobal>

#include <deque>
#include <functional>

namespace kx {

// The renderers the PDFs of a run may have at work together: one per usable core, so PDFs side
// by side never start more of them than the machine can run. A PDF asks for as many as it
// could use and gets what is free, at least one; when none is free it waits its turn.
class RendererBudget {
 public:
  explicit RendererBudget(int renderers);
  // `granted(n)` follows with 1 to `wanted` renderers: at once when one is free, else when
  // enough were given back and the earlier askers were served. A ticket to cancel the wait.
  quint64 ask(int wanted, std::function<void(int)> granted);
  // The asker no longer waits (its PDF was stopped).
  void cancel(quint64 ticket);
  // Renderers that have ended.
  void giveBack(int renderers);
  int size() const { return size_; }
  int inUse() const { return inUse_; }
  // The most that were ever at work together.
  int most() const { return most_; }

 private:
  struct Asker {
    quint64 ticket;
    int wanted;
    std::function<void(int)> granted;
  };
  void serve();
  int size_;
  int inUse_ = 0;
  int most_ = 0;
  quint64 lastTicket_ = 0;
  bool serving_ = false;
  std::deque<Asker> waiting_;
};

}  // namespace kx
