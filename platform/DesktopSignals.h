#pragma once

#include <QObject>
#include <QString>

#include <memory>

namespace kx {

// What the desktop shows of Korvex outside its window: the progress of a run on the dock or
// task bar entry, and a notice when a run ends. Every call returns at once and never reports
// a failure: a desktop without these services simply shows nothing.
class DesktopSignals : public QObject {
  Q_OBJECT
 public:
  using QObject::QObject;

  // share: the part of the run done, 0 to 1; waiting: the files still to come.
  virtual void showProgress(double share, int waiting) = 0;
  // Takes the progress off the entry; nothing happens when none is shown.
  virtual void clearProgress() = 0;
  // A notice with a title and a text; clicking it emits noticeActivated().
  virtual void notify(const QString& summary, const QString& body) = 0;
  // The process ends right after this call: the progress goes, and what was sent reaches
  // the desktop before the process is gone.
  virtual void programEnding() = 0;

 Q_SIGNALS:
  // The user clicked one of this program's notices.
  void noticeActivated();
};

// The desktop signals of the system Korvex was built for: the session bus on Linux, none in
// the portable flavour.
std::unique_ptr<DesktopSignals> makeSystemDesktopSignals();

}  // namespace kx
