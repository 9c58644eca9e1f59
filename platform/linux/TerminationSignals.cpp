#include "platform/TerminationSignals.h"

#include <QSocketNotifier>

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <thread>

namespace kx {

namespace {

// SIGINT last: only taken when asked for.
constexpr int kSignals[] = {SIGTERM, SIGHUP, SIGINT};
constexpr int kCount = sizeof(kSignals) / sizeof(kSignals[0]);

// The end of the pipe the handler writes to; -1 while no object takes the signals.
std::atomic<int> writeEnd{-1};
static_assert(std::atomic<int>::is_always_lock_free, "read inside a signal handler");

// Runs inside the signal: only what is safe there. The signal's number goes through the pipe.
void onSignal(int number) {
  const int savedErrno = errno;
  const int fd = writeEnd.load(std::memory_order_relaxed);
  if (fd >= 0) {
    const unsigned char byte = static_cast<unsigned char>(number);
    // A full pipe already holds word of a signal, so a byte that does not fit is not missed.
    [[maybe_unused]] const ssize_t written = ::write(fd, &byte, 1);
  }
  errno = savedErrno;
}

}  // namespace

struct TerminationSignals::State {
  int pipe[2] = {-1, -1};
  bool taken[kCount] = {};
  struct sigaction previous[kCount] = {};
  QSocketNotifier* notifier = nullptr;
  int first = 0;  // the first signal that came
  std::mutex mutex;
  std::condition_variable wake;
  bool cancelled = false;
  std::thread deadline;
};

TerminationSignals::TerminationSignals(Taken taken, QObject* parent) : QObject(parent) {
  if (writeEnd.load() >= 0) return;
  auto state = std::make_unique<State>();
  // Neither end reaches a started tool; the handler never waits on a full pipe.
  if (::pipe2(state->pipe, O_CLOEXEC | O_NONBLOCK) != 0) return;
  writeEnd.store(state->pipe[1]);
  // A word that comes before the first turn of the event loop waits in the pipe.
  state->notifier = new QSocketNotifier(state->pipe[0], QSocketNotifier::Read, this);
  State* s = state.get();
  connect(state->notifier, &QSocketNotifier::activated, this, [this, s] {
    unsigned char bytes[64];
    bool any = false;
    ssize_t n = 0;
    while ((n = ::read(s->pipe[0], bytes, sizeof bytes)) > 0) {
      if (s->first == 0) s->first = bytes[0];
      any = true;
    }
    if (any) Q_EMIT received();
  });
  for (int i = 0; i < kCount; ++i) {
    if (kSignals[i] == SIGINT && taken != Taken::WithInterrupt) continue;
    // A signal ignored when Korvex started (nohup) stays ignored.
    if (::sigaction(kSignals[i], nullptr, &state->previous[i]) != 0 || state->previous[i].sa_handler == SIG_IGN)
      continue;
    struct sigaction action {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    state->taken[i] = ::sigaction(kSignals[i], &action, nullptr) == 0;
  }
  state_ = std::move(state);
}

TerminationSignals::~TerminationSignals() {
  if (!state_) return;
  {
    const std::lock_guard<std::mutex> lock(state_->mutex);
    state_->cancelled = true;
  }
  state_->wake.notify_all();
  if (state_->deadline.joinable()) state_->deadline.join();
  for (int i = 0; i < kCount; ++i)
    if (state_->taken[i]) ::sigaction(kSignals[i], &state_->previous[i], nullptr);
  writeEnd.store(-1);
  delete state_->notifier;
  ::close(state_->pipe[0]);
  ::close(state_->pipe[1]);
}

bool TerminationSignals::taken() const {
  if (!state_) return false;
  for (const bool t : state_->taken)
    if (t) return true;
  return false;
}

bool TerminationSignals::came() const { return state_ && state_->first != 0; }

void TerminationSignals::endAnywayAfter(std::chrono::milliseconds wait) {
  if (!state_ || state_->deadline.joinable()) return;
  State* s = state_.get();
  const int number = s->first != 0 ? s->first : SIGTERM;
  s->deadline = std::thread([s, wait, number] {
    {
      std::unique_lock<std::mutex> lock(s->mutex);
      if (s->wake.wait_for(lock, wait, [s] { return s->cancelled; })) return;
    }
    struct sigaction action {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    ::sigaction(number, &action, nullptr);
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, number);
    ::pthread_sigmask(SIG_UNBLOCK, &only, nullptr);
    // Sent to this thread, the signal ends the process before raise returns.
    ::raise(number);
    std::_Exit(128 + number);
  });
}

}  // namespace kx
