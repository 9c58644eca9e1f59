// Runs the packaging tab in a window of its own process, with STICK as the only removable
// drive, and closes the window as soon as the file CLOSE_WHEN exists (the test's packaging
// tool writes it once it has started), so that a test can see what closing does to the tool:
//   packaging_run_child PROGRAM_DIR DRIVE_ROOT STICK CLOSE_WHEN INPUT...
// Closing ends the process with exit code 0; a run that ends without it exits 3.
#include <QApplication>
#include <QEventLoop>
#include <QFileInfo>
#include <QRadioButton>
#include <QTimer>

#include <cstdio>

#include "ChildPlatform.h"
#include "app/TForm4.h"
#include "packaging/PackagingTab.h"
#include "run/RunEngine.h"
#include "support/TabControls.h"
#include "widgets/Dialogs.h"

namespace {

class StickPlatform : public ChildPlatform {
 public:
  StickPlatform(QString programDir, QString driveRoot, QString stick)
      : ChildPlatform(std::move(programDir), std::move(driveRoot)), stick_(std::move(stick)) {}
  // No real drive is looked at: the stick alone, as KORVEX_MEDIUM_ROOTS would name it.
  kx::MediumScanRoots mediumScanRoots() const override {
    return {QStringLiteral("/nonexistent/mountinfo"), QStringLiteral("/nonexistent/sys"), {stick_}};
  }

 private:
  QString stick_;
};

class PrintingDialogs : public kx::Dialogs {
 public:
  void message(QWidget*, const QString& text) override { std::fprintf(stderr, "message %s\n", qPrintable(text)); }
  bool askYesNo(QWidget*, const QString&, const QString& text) override {
    std::fprintf(stderr, "question %s\n", qPrintable(text));
    return true;
  }
};

}  // namespace

int main(int argc, char** argv) {
  if (argc < 6) return 1;
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  const QStringList args = app.arguments();
  StickPlatform platform(args.at(1), args.at(2), args.at(3));
  PrintingDialogs dialogs;
  TForm4 form(platform, dialogs, QStringList());
  form.PageControl1->setCurrentIndex(2);
  PackagingTab* tab = form.TabSheet6;
  kxt::raMyContent(tab)->setChecked(true);
  for (const QString& input : args.mid(5)) tab->addInputFile(input);
  const QString closeWhen = args.at(4);
  QTimer watch;
  QObject::connect(&watch, &QTimer::timeout, &form, [&] {
    if (QFileInfo::exists(closeWhen)) form.close();
  });
  watch.start(20);
  tab->btnScrambleStartClick();
  {
    // The run goes on from the event loop; this program ends with it.
    QEventLoop loop;
    QObject::connect(&tab->engine(), &kx::RunEngine::runEnded, &loop, &QEventLoop::quit);
    if (tab->running()) loop.exec();
  }
  std::fprintf(stderr, "the run ended before the window closed\n");
  return 3;
}
