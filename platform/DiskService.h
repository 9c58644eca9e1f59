#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

namespace kx {

// What ejecting the medium through the desktop's disk service came to.
struct MediumEjection {
  enum class Outcome {
    // No service answers, or the folder is none of the removable drives it mounted: nothing was done.
    NotKnown,
    Ejected,
    Failed,
  };
  Outcome outcome = Outcome::NotKnown;
  // Why it failed, in the service's own words.
  QString reason;
};

// The desktop's disk service, which mounts sticks for the user and knows how each drive is
// attached: the mounted removable drives, word when they change, and ejecting one. Once the
// drives are watched nothing waits for the service; without a service calls answer at once and
// nothing is ever signalled.
class DiskService : public QObject {
  Q_OBJECT
 public:
  using QObject::QObject;

  // The mount points (cleaned, without a final "/") of the mounted file systems on drives that
  // are removable, ejectable or on USB, system devices left out; nullopt when no service
  // answers, and the caller reads the system's own tables instead. While the drives are
  // watched, the service's last answer (nullopt before its first), which its signals keep
  // current: nothing is asked. Otherwise the service is asked, a bounded time.
  virtual std::optional<QStringList> removableMounts() = 0;
  // From now on removableDrivesChanged() follows the service; a second call changes nothing.
  virtual void watchRemovableDrives() = 0;
  // Unmounts the file systems of the drive mounted at the folder and powers the drive off (or
  // ejects it when it cannot be powered off). Returns at once; `done` is called from the event
  // loop with what it came to.
  using EjectionDone = std::function<void(const MediumEjection&)>;
  virtual void ejectMedium(const QString& mountPoint, EjectionDone done) = 0;

 Q_SIGNALS:
  // The mounted removable drives are not the ones they were.
  void removableDrivesChanged();
};

// The disk service of the system Korvex was built for: UDisks2 on the system bus on Linux,
// none in the portable flavour.
std::unique_ptr<DiskService> makeSystemDiskService();

}  // namespace kx
