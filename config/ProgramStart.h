#pragma once

#include <QString>

#include "config/KeyLineReader.h"

struct KorvexState;
namespace kx {

class Platform;

// What every front end of Korvex (the window, korvex-cli) reads as it starts, in the same
// order and from the same places.

// The program's folders in the program-wide values, as the platform tells them: the program's
// folder (where ConvertConfig is), the per-user settings folder and the drive root.
void setProgramFolders(KorvexState& st, const Platform& platform);

// A configuration file read at the start; a missing one is no error, nothing is read.
struct StartRead {
  bool exists = false;
  ReadResult result;
  bool read() const { return exists && result.ok; }
};

// The texts of `language` (the platform's three-letter name) into a new store; sCommandPath
// names the catalogue's comment file of that language.
StartRead readLanguageFile(KorvexState& st, const QString& language);

// The settings file into the store: the per-user copy when there is one, else the one beside
// the program.
StartRead readSettingsFile(KorvexState& st);

}  // namespace kx
