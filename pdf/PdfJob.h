#pragma once

#include <QString>
#include <QTimer>

#include <atomic>
#include <functional>
#include <memory>
#include <vector>

#include "config/LeftoverHooks.h"
#include "pdf/PageCheck.h"
#include "pdf/PageMover.h"
#include "pdf/PageReader.h"
#include "pdf/PdfRules.h"
#include "pdf/RendererBudget.h"
#include "run/RunJob.h"
#include "util/ToolProcess.h"

class QThread;

namespace kx {

// What every PDF of a run is rendered with.
struct PdfRenderSettings {
  QString tool;  // pdftocairo
  PdfImageType type = PdfImageType::Png;
  PdfResolution dpi = 300;
  int processes = 1;  // renderers per PDF, each with its own range of pages
  CauseTexts why;     // the user's words for the causes of a failure
  // The status lines' words ("%1" / "%2" pages done and all); blank for the built-in ones.
  QString pageWords;
  QString processingWords;
  // Shared by the PDFs of a run side by side, so together they never start more renderers
  // than it holds; none: every PDF starts `processes` of them.
  std::shared_ptr<RendererBudget> budget;
  // How long the pages stay on show before the PDF is finished.
  int settleMs = 1000;
  // Told of the working folder and of a page folder under its partial name while they exist.
  LeftoverHooks leftovers;
};

// What a PDF's job reads while it works; each is read when the job comes to it.
struct PdfOutputChoice {
  // The user folder the pages go under; empty for beside the PDF. Read once the pages are
  // rendered.
  std::function<QString()> userFolder;
  // Whether page files carry the PDF's name, read for every page file as it is moved (the
  // move runs beside the window, so the choice is kept where both can read it).
  std::shared_ptr<std::atomic<bool>> withPdfName;
};

// One PDF: the working copy, the page count, the page ranges rendered side by side, the check
// of every page, and the move of the pages into their own output folder.
class PdfJob : public RunJob {
  Q_OBJECT
 public:
  // workHeld: another copy of Korvex works in the working folder.
  PdfJob(const QString& pdf, int position, int count, const PdfRenderSettings& render, PdfOutputChoice choice,
         PageReader& counter, const PdfWorkPaths& work, bool workHeld, QObject* parent = nullptr);
  ~PdfJob() override;
  void start() override;
  JobEnd abort() override;
  void finishAbort() override;
  // What the job keeps alive until it is let go (the run's working folder).
  void keepWhileAlive(std::shared_ptr<void> hold) { hold_ = std::move(hold); }

 Q_SIGNALS:
  void totalLabel(const QString& text);  // "[ 2 / 5 ] : Report.pdf", "Processing...", ""
  void pageLabel(const QString& text);   // "PageCount : 3 / 12", "7 / 12", ""

 private:
  // Runs work on a thread of its own, then `then` here: file work whose length grows with the
  // files (a copy onto a slow stick, a look at every page of a long PDF).
  void beside(std::function<void()> work, std::function<void()> then);
  void afterCopy(bool copied, const QString& error);
  void afterCount(const PageReader::Count& pages);
  void askRenderers();
  void startRenderers(int processes);
  void onRendererFinished(size_t index, int exitCode);
  void onRendererGone();
  // Once nothing of a stopped job runs any more: its files go and it may be let go.
  void leaveWhenQuiet();
  void afterRender();
  void afterCheck(const QString& problem);
  void afterMove(const PageMoveResult& moved);
  void countPages();
  void fail(const Failure& failure);
  void end(const JobEnd& end);
  void cleanUp();

  QString pdf_;
  int position_;
  int count_;
  PdfRenderSettings render_;
  PdfOutputChoice choice_;
  PageReader& counter_;
  PdfWorkPaths work_;
  bool workHeld_;
  int pageCount_ = 0;
  QString outputParent_;  // the folder the PDF's output folder goes into
  std::unique_ptr<QThread> worker_;
  std::vector<std::unique_ptr<ToolProcess>> renderers_;
  std::vector<RendererErrors> errors_;
  std::vector<int> exitCodes_;
  size_t renderersLeft_ = 0;
  qint64 freeAtWriteError_ = -1;  // the room left when a renderer first failed to write
  QTimer pageTimer_;
  QTimer settle_;
  bool done_ = false;
  bool pagesInPlace_ = false;
  std::shared_ptr<MoveGate> gate_;
  quint64 budgetTicket_ = 0;  // while the PDF waits for renderers, to cancel the wait
  static constexpr quint64 kAsking = ~quint64(0);
  bool waitingForRenderers_ = false;
  int endingRenderers_ = 0;
  std::shared_ptr<void> hold_;
  QString partialFolder_;  // recorded before the move makes it
};

}  // namespace kx
