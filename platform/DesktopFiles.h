#pragma once

#include <QObject>
#include <QString>

#include <memory>

namespace kx {

// What the desktop does with a file Korvex made: open it in the program the user chose for its
// type, or show it in the file manager. Every call returns at once; the desktop answers later,
// and the window never waits for it.
class DesktopFiles : public QObject {
  Q_OBJECT
 public:
  using QObject::QObject;

  // Opens the file (or folder) with the desktop's default handler; where no handler takes a
  // file, its folder is opened instead.
  virtual void open(const QString& path) = 0;
  // Shows the file selected in its folder in the file manager; where none answers, the folder
  // is opened instead.
  virtual void showInFolder(const QString& path) = 0;

 Q_SIGNALS:
  // Nothing could open the file given to open() or showInFolder(), nor its folder.
  void cannotOpen(const QString& path);
};

// The desktop files of the system Korvex was built for: xdg-open and the file manager on the
// session bus on Linux, QDesktopServices in the portable flavour.
std::unique_ptr<DesktopFiles> makeSystemDesktopFiles();

}  // namespace kx
