#pragma once

#include <QTimer>

#include "platform/DiskService.h"

namespace kx {

// For systems without a disk service Korvex knows, and for tests whose drives are made in a
// temporary folder: the system's own tables tell the drives, and nothing is ejected.
// It declares no signals of its own, so it needs no meta-object and can be included anywhere.
class QuietDiskService : public DiskService {
 public:
  using DiskService::DiskService;
  std::optional<QStringList> removableMounts() override { return std::nullopt; }
  void watchRemovableDrives() override {}
  void ejectMedium(const QString&, EjectionDone done) override {
    QTimer::singleShot(0, this, [done = std::move(done)] { done({}); });
  }
};

}  // namespace kx
