#include "pdf/RendererBudget.h"

#include <algorithm>

namespace kx {

RendererBudget::RendererBudget(int renderers) : size_(qMax(1, renderers)) {}

quint64 RendererBudget::ask(int wanted, std::function<void(int)> granted) {
  waiting_.push_back({++lastTicket_, qMax(1, wanted), std::move(granted)});
  const quint64 ticket = lastTicket_;
  serve();
  return ticket;
}

void RendererBudget::cancel(quint64 ticket) {
  waiting_.erase(
      std::remove_if(waiting_.begin(), waiting_.end(), [ticket](const Asker& a) { return a.ticket == ticket; }),
      waiting_.end());
}

void RendererBudget::giveBack(int renderers) {
  inUse_ = qMax(0, inUse_ - renderers);
  serve();
}

void RendererBudget::serve() {
  // An asker that is served may give renderers back or ask again at once: one loop serves all.
  if (serving_) return;
  serving_ = true;
  while (!waiting_.empty() && inUse_ < size_) {
    Asker a = std::move(waiting_.front());
    waiting_.pop_front();
    const int n = qMin(a.wanted, size_ - inUse_);
    inUse_ += n;
    most_ = qMax(most_, inUse_);
    a.granted(n);
  }
  serving_ = false;
}

}  // namespace kx
