// Qt alone: the desktop's handler through QDesktopServices, and no file manager to select the
// file in, so its folder is opened.
#include <QDesktopServices>
#include <QFileInfo>
#include <QUrl>

#include "platform/DesktopFiles.h"

namespace kx {

namespace {
bool openWithHandler(const QString& path) {
  return QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()));
}

class QtDesktopFiles : public DesktopFiles {
 public:
  void open(const QString& path) override {
    if (openWithHandler(path) || (!QFileInfo(path).isDir() && openWithHandler(QFileInfo(path).absolutePath()))) return;
    tellCannotOpen(path);
  }
  void showInFolder(const QString& path) override {
    if (!openWithHandler(QFileInfo(path).absolutePath())) tellCannotOpen(path);
  }

 private:
  // Told once the call has returned, as the desktop's answers are.
  void tellCannotOpen(const QString& path) {
    QMetaObject::invokeMethod(
        this, [this, path] { Q_EMIT cannotOpen(path); }, Qt::QueuedConnection);
  }
};
}  // namespace

std::unique_ptr<DesktopFiles> makeSystemDesktopFiles() { return std::make_unique<QtDesktopFiles>(); }

}  // namespace kx
