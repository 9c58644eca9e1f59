// Runs one media conversion in a real main window, so that a test can kill the whole
// program in the middle of it:
//   media_run_child PROGRAM_DIR DRIVE_ROOT SOURCE CONV_ID
// The window starts with SOURCE as its start file, chooses the conversion type CONV_ID and
// converts. Exits 0 after the run, 2 when the type is not offered.
#include <QApplication>
#include <QEventLoop>
#include <QTreeWidget>

#include <unistd.h>
#include <cstdio>

#include "ChildPlatform.h"
#include "app/TForm4.h"
#include "media/MediaTab.h"
#include "run/RunEngine.h"
#include "support/TabControls.h"
#include "widgets/Dialogs.h"

namespace {

class PrintingDialogs : public kx::Dialogs {
 public:
  void message(QWidget*, const QString& text) override { std::fprintf(stderr, "%s\n", qPrintable(text)); }
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 5) return 1;
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  ChildPlatform platform(QString::fromLocal8Bit(argv[1]), QString::fromLocal8Bit(argv[2]));
  PrintingDialogs dialogs;
  TForm4 form(platform, dialogs, {QString::fromLocal8Bit(argv[3])});
  QTreeWidget* types = kxt::ListView1(form.TabSheet1);
  for (int i = 0; i < types->topLevelItemCount(); ++i) {
    if (types->topLevelItem(i)->text(3) != QString::fromLocal8Bit(argv[4])) continue;
    types->setCurrentItem(types->topLevelItem(i));
    form.TabSheet1->ListView1Change();
    form.TabSheet1->btnFFMChangeClick();
    {
      // The run goes on from the event loop; this program ends with it.
      QEventLoop loop;
      QObject::connect(&form.TabSheet1->engine(), &kx::RunEngine::runEnded, &loop, &QEventLoop::quit);
      if (form.TabSheet1->running()) loop.exec();
    }
    return 0;
  }
  return 2;
}
