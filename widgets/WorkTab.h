#pragma once

#include <QByteArray>
#include <QList>
#include <QStringList>

namespace kx {

// What the main window asks of a tab that holds a list, whichever tab is in front.
class WorkTab {
 public:
  virtual ~WorkTab() = default;
  // Esc: the tab's run stops as its Stop button stops it; nothing without a run.
  virtual void stopRun() = 0;
  // "Add files…": the file dialog for the tab's list.
  virtual void addFilesClick() = 0;
  // The paths of a drop, sorted: as text, and as bytes where a name is not valid text. Returns
  // the names of the files the tab would take that cannot be used.
  virtual QStringList takeDrop(const QStringList& paths, const QList<QByteArray>& unusable) = 0;

 protected:
  // Every path of the drop as the bytes it has.
  static QList<QByteArray> dropBytes(const QStringList& paths, const QList<QByteArray>& unusable);
};

}  // namespace kx
