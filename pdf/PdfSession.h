#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <atomic>
#include <deque>
#include <memory>

#include "config/ListState.h"
#include "pdf/PageReader.h"
#include "pdf/PdfRules.h"
#include "run/RunEngine.h"
#include "run/SessionStart.h"
#include "run/TimeLeftTicker.h"
#include "util/DropRules.h"

class QThread;
struct KorvexState;
namespace kx {

class Platform;

// What a PDF run makes of each PDF: the image type, the resolution, the page files' names and
// where their folder goes.
struct PdfChoice {
  PdfImageType type = PdfImageType::Png;
  PdfResolution dpi = 300;   // 0: the tool's own default
  bool withPdfName = false;  // page files carry the PDF's name
  bool besidePdf = true;     // else under userFolder
  QString userFolder;        // as typed
};

// The PDF list's session: the list with the counting of its pages, the choice its runs use,
// and its runs. It decides; a view shows what it tells and hands it what the user does.
class PdfSession : public QObject {
  Q_OBJECT
 public:
  // reader: counts pages and checks the rendered images, beside the session's thread.
  PdfSession(KorvexState& state, const Platform& platform, PageReader& reader, QObject* parent = nullptr);
  // A page count still going on is waited for.
  ~PdfSession() override;

  RunEngine& engine() { return engine_; }
  const RunEngine& engine() const { return engine_; }
  WorkList& list() { return engine_.list(); }
  QStringList pdfList() const { return engine_.paths(); }
  bool running() const { return engine_.running(); }

  // How many renderers share a PDF, each with its own range of pages: the usable cores.
  int renderProcesses = 1;

  // The choice is read as a run comes to each PDF (the naming as each page file is moved).
  void setChoice(const PdfChoice& choice);
  const PdfChoice& choice() const { return choice_; }
  // What the folder edit shows when the user folder is chosen with the edit blank.
  QString userFolderOnChoosing(const QString& typed) const;

  // A PDF joins the list; its pages are counted beside the window.
  quint64 add(const QString& path);
  // The PDFs among the paths join the list.
  OfferedFiles takeFiles(const QList<QByteArray>& paths);
  void removeAt(int index);
  // The rows at these indexes leave the list together.
  void removeRows(const QList<int>& indexes);
  void clear();

  // Starts a run over the list, or says why it cannot start.
  SessionStart start();
  // Another copy of Korvex renders PDFs in the working folder now: a run started now would end
  // at its first PDF. A front end without a user to tell may wait until it is free.
  bool workFolderHeldByOther() const;
  // The user stops the run: the renderers end, the working folder goes, the PDF is waiting again.
  void stop() { engine_.stop(); }
  // Closing in the middle of a run: the renderers end and the working folder goes now.
  void abort() { engine_.abort(); }

  // The kept list, with its choice.
  SavedPdfList savedList() const;
  // Last time's choice, and its rows after those of the list now.
  void restoreList(const SavedPdfList& list);

  // The waiting PDFs and their pages, in the user's words.
  QString totalsText() const;

 Q_SIGNALS:
  void runStarted();
  // The status lines: the run's or the PDF's progress, and its pages.
  void totalLabel(const QString& text);
  void pageLabel(const QString& text);
  void timeLeft(const QString& text);
  void runEnded();
  // Something to tell the user, sent once the run's own signals have returned.
  void message(const QString& text);
  // The waiting totals changed.
  void totalsChanged();

 private:
  QString outputUserFolder(const QString& userFolderAtStart) const;
  void countNextPdf();
  void takeCount(quint64 id, const PageReader::Count& c);
  void showRunShare();
  void onRunEnded(bool endedEarly);
  void tell(const QString& text);

  KorvexState& st_;
  const Platform& platform_;
  PageReader& reader_;
  RunEngine engine_;
  PdfChoice choice_;
  // The naming choice, read by the page moves beside the window.
  std::shared_ptr<std::atomic<bool>> withPdfName_ = std::make_shared<std::atomic<bool>>(false);
  QString stopReason_;  // why the run ended early, said when it has ended
  TimeLeftTicker timeLeft_;
  std::deque<quint64> toCount_;  // rows whose pages are still to be counted
  QTimer countTimer_;
  std::unique_ptr<QThread> countThread_;  // counts one PDF beside the window
};

}  // namespace kx
