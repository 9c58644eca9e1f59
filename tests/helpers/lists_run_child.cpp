// Queues files in a real main window and converts them, so that a test can kill the whole
// program during the run and start it again over the same program folder:
//   lists_run_child PROGRAM_DIR DRIVE_ROOT CONV_ID FILE...
// Exits 0 after the run, 2 when the type is not offered.
#include <QApplication>
#include <QEventLoop>
#include <QTreeWidget>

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
  if (argc < 5) return 1;
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  ChildPlatform platform(QString::fromLocal8Bit(argv[1]), QString::fromLocal8Bit(argv[2]));
  PrintingDialogs dialogs;
  TForm4 form(platform, dialogs, QStringList{});
  QTreeWidget* types = kxt::ListView1(form.TabSheet1);
  for (int i = 0; i < types->topLevelItemCount(); ++i) {
    if (types->topLevelItem(i)->text(3) != QString::fromLocal8Bit(argv[3])) continue;
    types->setCurrentItem(types->topLevelItem(i));
    form.TabSheet1->ListView1Change();
    for (int a = 4; a < argc; ++a) form.TabSheet1->addToWaitingList(QString::fromLocal8Bit(argv[a]), false);
    form.TabSheet1->btnFFMChangeClick();
    QEventLoop loop;
    QObject::connect(&form.TabSheet1->engine(), &kx::RunEngine::runEnded, &loop, &QEventLoop::quit);
    if (form.TabSheet1->running()) loop.exec();
    return 0;
  }
  return 2;
}
