#pragma once

#include <QString>

#include <functional>

#include "config/ListState.h"

namespace kx {

// Where a running file tells what it writes under a partial name, before its tool starts, and
// that its work has ended: the window keeps these in its state file, so that what a kill leaves
// is found and removed at the next start. Empty hooks record nothing.
struct LeftoverHooks {
  std::function<void(LeftoverKind kind, const QString& path)> record;
  std::function<void(const QString& path)> forget;

  void recorded(LeftoverKind kind, const QString& path) const {
    if (record && !path.isEmpty()) record(kind, path);
  }
  void forgotten(const QString& path) const {
    if (forget && !path.isEmpty()) forget(path);
  }
};

}  // namespace kx
