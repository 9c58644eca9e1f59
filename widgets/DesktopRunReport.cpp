/*
 * Turns a tab's run engine signals into desktop progress and an end notice. The constructor
 * connects the engine's signals with the timer as context, so the connections end with this
 * object. begin resets the throttle and the clock; each file start, progress and end calls send,
 * which offers the elapsed time and the engine's current share to the ProgressThrottle and, as it
 * decides, shows it now, holds it for the timer or drops it. end clears the entry and may notify.
 */
#include "widgets/DesktopRunReport.h"

#include <QTabWidget>
#include <QWidget>

#include "config/KorvexState.h"
#include "platform/DesktopSignals.h"
#include "run/RunEngine.h"
#include "run/RunNotice.h"

DesktopRunReport::DesktopRunReport(const KorvexState& state, kx::DesktopSignals& desktop, QWidget& tab,
                                   const kx::RunEngine& engine)
    : st_(state), desktop_(desktop), tab_(tab), engine_(engine) {
  // When a held state falls due, send runs again and reads the engine's share afresh, so the
  // newest state goes, not the one that was held.
  held_.setSingleShot(true);
  held_.callOnTimeout([this] { send(); });
  // Every change of the run's state is offered; the engine holds the state itself.
  const kx::RunEngine* e = &engine;
  QObject::connect(e, &kx::RunEngine::runStarted, &held_, [this] { begin(); });
  QObject::connect(e, &kx::RunEngine::fileStarted, &held_, [this] { send(); });
  QObject::connect(e, &kx::RunEngine::fileProgress, &held_, [this] { send(); });
  QObject::connect(e, &kx::RunEngine::fileEnded, &held_, [this] { send(); });
  QObject::connect(e, &kx::RunEngine::runEnded, &held_, [this] { end(); });
}

void DesktopRunReport::begin() {
  throttle_.reset();
  held_.stop();
  clock_.start();
}

void DesktopRunReport::send() {
  // After closing the process ends: the entry was cleared for good.
  if (st_.closing) return;
  const kx::RunShare s = engine_.share();
  const qint64 now = clock_.elapsed();
  switch (throttle_.offer(now, s)) {
    case kx::ProgressThrottle::Decision::Send:
      held_.stop();
      desktop_.showProgress(s.share, s.waiting);
      break;
    case kx::ProgressThrottle::Decision::Hold:
      // A timer already running is not restarted; e.g. due at 500 ms with now at 420 ms waits 80
      // ms, and a due time already passed still waits at least 1 ms.
      if (!held_.isActive()) held_.start(int(qMax<qint64>(1, throttle_.dueMs() - now)));
      break;
    case kx::ProgressThrottle::Decision::Drop:
      held_.stop();
      break;
  }
}

// Walks up from the tab to the first QTabWidget ancestor and reads the tab's text there; empty
// when no ancestor is a tab widget.
QString DesktopRunReport::tabCaption() const {
  for (QWidget* w = tab_.parentWidget(); w; w = w->parentWidget())
    if (auto* tabs = qobject_cast<QTabWidget*>(w)) return tabs->tabText(tabs->indexOf(&tab_));
  return {};
}

void DesktopRunReport::end() {
  if (st_.closing) return;
  held_.stop();
  desktop_.clearProgress();
  // The user who looks at the window sees the end there, and one who stopped the run knows.
  const int finished = engine_.finishedCount();
  const int failed = engine_.failedCount();
  // No notice either when nothing finished or failed.
  if (tab_.window()->isActiveWindow() || finished + failed == 0 || engine_.stopped()) return;
  // Without the global texts, empty title and body templates go to runEndNotice.
  const TGlobalInfo* texts = st_.GlobalInf.get();
  const kx::NoticeTexts notice =
      kx::runEndNotice(tabCaption(), finished, failed, texts ? texts->GetCV_Notice_Title() : QString(),
                       texts ? texts->GetCV_Notice_Body() : QString());
  desktop_.notify(notice.summary, notice.body);
}
