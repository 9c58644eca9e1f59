#pragma once

#include <QObject>
#include <QString>

#include <memory>

namespace kx {

// What the desktop does with a file Korvex made: open it in the program the user chose for its
// type, or show it in the file manager. Every call returns at once; the desktop answers later
// or not at all, and the window never waits for it.
class DesktopFiles : public QObject {
  Q_OBJECT
 public:
  using QObject::QObject;

  // Opens the file (or folder) with the desktop's default handler; false when no handler
  // could be started at all.
  virtual bool open(const QString& path) = 0;
  // Shows the file selected in its folder in the file manager; where none answers, the folder
  // is opened instead.
  virtual void showInFolder(const QString& path) = 0;
};

// The desktop files of the system Korvex was built for: xdg-open and the file manager on the
// session bus on Linux, QDesktopServices in the portable flavour.
std::unique_ptr<DesktopFiles> makeSystemDesktopFiles();

}  // namespace kx
