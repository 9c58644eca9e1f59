#pragma once

#include <QString>

namespace kx {

// What a session's start came to: a run began, or it did not and the user is told why (no
// message: there was nothing to do, or the field that needs a value is shown instead).
struct SessionStart {
  bool started = false;
  QString message;
  // The output folder is blank: the view takes the user to its edit.
  bool userFolderNeeded = false;
};

}  // namespace kx
