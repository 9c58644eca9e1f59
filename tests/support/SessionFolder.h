#pragma once

#include <memory>

#include "config/GlobalInfo.h"
#include "config/KorvexState.h"
#include "support/TestSupport.h"

namespace kxt {

// What a session needs of the program around it, without a window: a temporary program
// folder with the shipped configuration, its platform, and the program-wide values with empty
// texts (the built-in words count).
struct SessionFolder {
  SessionFolder() {
    state.programDir = folder.programDir();
    state.strCurrentPath = folder.driveRoot();
    state.GlobalInf = std::make_unique<TGlobalInfo>();
  }
  ProgramFolder folder;
  TestPlatform platform{folder};
  KorvexState state;
};

}  // namespace kxt
