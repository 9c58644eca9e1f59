// Runs the PDF tab once in a window of its own process, so a test can run it as another
// (unprivileged) user: pdf_run_child PROGRAM_DIR DRIVE_ROOT USER_FOLDER PDF...
// Prints one "state <text>" line per row and one "message <text>" line per message box.
#include <QApplication>
#include <QEventLoop>
#include <QLineEdit>
#include <QRadioButton>
#include <QTabWidget>
#include <QTreeWidget>

#include <cstdio>

#include "ChildPlatform.h"
#include "app/TForm4.h"
#include "pdf/PdfTab.h"
#include "run/RunEngine.h"
#include "support/TabControls.h"
#include "widgets/Dialogs.h"

namespace {

class PrintingDialogs : public kx::Dialogs {
 public:
  void message(QWidget*, const QString& text) override { std::printf("message %s\n", qPrintable(text)); }
};

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  const QStringList args = app.arguments();
  if (args.size() < 5) return 2;
  ChildPlatform platform(args.at(1), args.at(2));
  PrintingDialogs dialogs;
  TForm4 form(platform, dialogs, QStringList());
  form.PageControl1->setCurrentIndex(1);
  PdfTab* tab = form.TabSheet2;
  kxt::raPdf72(tab)->setChecked(true);
  kxt::ediPdfToPngUserPath(tab)->setText(args.at(3));
  kxt::raPdfUserPath(tab)->setChecked(true);
  form.WMDropFiles(args.mid(4));
  tab->btnPdfChangeClick();
  {
    // The run goes on from the event loop; this program ends with it.
    QEventLoop loop;
    QObject::connect(&tab->engine(), &kx::RunEngine::runEnded, &loop, &QEventLoop::quit);
    if (tab->running()) loop.exec();
  }
  for (int i = 0; i < kxt::rowCount(kxt::pdfListView(tab)); ++i)
    std::printf("state %s\n", qPrintable(kxt::cellText(kxt::pdfListView(tab), i, 2)));
  return 0;
}
