// Qt alone: the desktop's handler through QDesktopServices, and no file manager to select the
// file in, so its folder is opened.
#include <QDesktopServices>
#include <QFileInfo>
#include <QUrl>

#include "platform/DesktopFiles.h"

namespace kx {

namespace {
class QtDesktopFiles : public DesktopFiles {
 public:
  bool open(const QString& path) override {
    return QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()));
  }
  void showInFolder(const QString& path) override { open(QFileInfo(path).absolutePath()); }
};
}  // namespace

std::unique_ptr<DesktopFiles> makeSystemDesktopFiles() { return std::make_unique<QtDesktopFiles>(); }

}  // namespace kx
