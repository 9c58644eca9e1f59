#pragma once

// The kept-lists file of a window under test, as the next start reads it.

#include <QFile>
#include <QString>

#include "config/ListState.h"
#include "config/SettingsLocation.h"
#include "config/StateSlot.h"
#include "support/WindowHarness.h"

namespace kxt {

// The state file of the window's first slot.
inline QString stateFile(const Window& w) {
  return kx::stateFolder(w.folder.programDir(), w.platform.userConfigDir()) + QStringLiteral("copy-1/") +
         kx::StateSlot::fileName();
}

// The lists the file holds; empty when it cannot be read.
inline kx::ListState readState(const QString& path) {
  kx::ListState s;
  QString reason;
  QFile f(path);
  if (f.open(QIODevice::ReadOnly)) kx::decodeListState(f.readAll(), &s, &reason);
  return s;
}

}  // namespace kxt
