// Runs a conversion in a real main window that takes the end signals as the program does, so
// that a test can send one in the middle of the run:
//   end_signals_child media PROGRAM_DIR DRIVE_ROOT CONV_ID FILE...
//   end_signals_child pdf PROGRAM_DIR DRIVE_ROOT OUTPUT_FOLDER PDF...
// The media run converts the files with the conversion type CONV_ID; the PDF run renders the
// PDFs at 600 dpi into OUTPUT_FOLDER. The ending on a signal has a minute before the signal
// ends the process anyway, so a busy machine never cuts it short; with KORVEX_HANG_AT_EXIT set,
// the ending hangs where the process would end and only the program's own deadline ends it.
// Exits 0 after the run (or after a signal), 2 when the type is not offered, 1 on wrong
// arguments.
#include <QApplication>
#include <QEventLoop>
#include <QLineEdit>
#include <QRadioButton>
#include <QTabWidget>
#include <QTreeWidget>

#include <chrono>
#include <cstdio>
#include <thread>

#include "ChildPlatform.h"
#include "app/TForm4.h"
#include "media/MediaTab.h"
#include "pdf/PdfTab.h"
#include "platform/TerminationSignals.h"
#include "run/RunEngine.h"
#include "support/TabControls.h"
#include "widgets/Dialogs.h"

namespace {

class PrintingDialogs : public kx::Dialogs {
 public:
  void message(QWidget*, const QString& text) override { std::fprintf(stderr, "message %s\n", qPrintable(text)); }
};

class EndingPlatform : public ChildPlatform {
 public:
  using ChildPlatform::ChildPlatform;
  void exitNow(int code) override {
    if (qEnvironmentVariableIsSet("KORVEX_HANG_AT_EXIT")) {
      std::fprintf(stderr, "hanging at exit\n");
      std::fflush(nullptr);
      for (;;) std::this_thread::sleep_for(std::chrono::hours(1));
    }
    ChildPlatform::exitNow(code);
  }
};

// Waits in the event loop until the run ends (a signal ends the process before that).
void runToEnd(const kx::RunEngine& engine) {
  QEventLoop loop;
  QObject::connect(&engine, &kx::RunEngine::runEnded, &loop, &QEventLoop::quit);
  if (engine.running()) loop.exec();
}

bool startMedia(TForm4& form, const QString& convId, const QStringList& files) {
  QTreeWidget* types = kxt::ListView1(form.TabSheet1);
  for (int i = 0; i < types->topLevelItemCount(); ++i) {
    if (types->topLevelItem(i)->text(3) != convId) continue;
    types->setCurrentItem(types->topLevelItem(i));
    form.TabSheet1->ListView1Change();
    for (const QString& file : files) form.TabSheet1->addToWaitingList(file, false);
    form.TabSheet1->btnFFMChangeClick();
    return true;
  }
  return false;
}

void startPdf(TForm4& form, const QString& outputFolder, const QStringList& pdfs) {
  form.finishTabs();
  form.PageControl1->setCurrentIndex(1);
  PdfTab* tab = form.TabSheet2;
  kxt::raPdf600(tab)->setChecked(true);
  kxt::ediPdfToPngUserPath(tab)->setText(outputFolder);
  kxt::raPdfUserPath(tab)->setChecked(true);
  form.WMDropFiles(pdfs);
  tab->btnPdfChangeClick();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 6) return 1;
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  const QStringList args = app.arguments();
  const QString kind = args.at(1);
  if (kind != QLatin1String("media") && kind != QLatin1String("pdf")) return 1;
  // As the program makes them: before the window, connected once it has started.
  kx::TerminationSignals endSignals;
  if (!endSignals.taken()) return 1;
  EndingPlatform platform(args.at(2), args.at(3));
  PrintingDialogs dialogs;
  TForm4 form(platform, dialogs, QStringList{});
  if (!qEnvironmentVariableIsSet("KORVEX_HANG_AT_EXIT")) form.endingDeadline = std::chrono::minutes(1);
  form.endOnSignals(endSignals);
  if (kind == QLatin1String("media")) {
    if (!startMedia(form, args.at(4), args.mid(5))) return 2;
    runToEnd(form.TabSheet1->engine());
  } else {
    startPdf(form, args.at(4), args.mid(5));
    runToEnd(form.TabSheet2->engine());
  }
  std::fprintf(stderr, "run ended\n");
  return 0;
}
