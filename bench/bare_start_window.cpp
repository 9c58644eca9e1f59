// What a window with four tabs costs at the least: plain Qt Widgets, no browser engine, the
// title and size of Korvex's window, so bench/window-start finds it the same way.
#include <QApplication>
#include <QMainWindow>
#include <QMenuBar>
#include <QTabWidget>

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QMainWindow window;
  window.setWindowTitle(QStringLiteral("Korvex"));
  window.menuBar()->addMenu(QStringLiteral("Menu"));
  auto* client = new QWidget(&window);
  client->setFixedSize(857, 601);
  window.setCentralWidget(client);
  auto* tabs = new QTabWidget(client);
  tabs->setGeometry(8, 9, 841, 583);
  for (const char* name : {"Video / Audio", "PDF / Images", "Packaging", "Help"})
    tabs->addTab(new QWidget, QString::fromLatin1(name));
  window.show();
  return app.exec();
}
