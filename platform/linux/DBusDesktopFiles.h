#pragma once

#include <QString>
#include <functional>
#include <memory>

#include "platform/DesktopFiles.h"

class QDBusConnection;

namespace kx {

// Opens files through xdg-open, and shows them through the file manager's
// org.freedesktop.FileManager1.ShowItems on the session bus. The call is not waited for: when
// no file manager answers (no bus, no such service, an error), or xdg-open finds no handler for
// a file, the folder is opened instead.
class DBusDesktopFiles : public DesktopFiles {
  Q_OBJECT
 public:
  explicit DBusDesktopFiles(QObject* parent = nullptr);
  ~DBusDesktopFiles() override;

  void open(const QString& path) override;
  void showInFolder(const QString& path) override;

 private:
  // xdg-open on `target`; `failed` runs when it is missing, cannot start or ends in failure.
  void runOpener(const QString& target, std::function<void()> failed);
  // The folder of `path`, or cannotOpen(path).
  void openFolderOf(const QString& path);
  // The connection, made at the first call; null when there is no session bus.
  QDBusConnection* bus();

  const QString connectionName_;
  std::unique_ptr<QDBusConnection> connection_;
  bool tried_ = false;
};

}  // namespace kx
