#pragma once

#include <gtest/gtest.h>

#include "media/MediaTab.h"
#include "packaging/PackagingTab.h"
#include "pdf/PdfTab.h"
#include "support/TestSupport.h"

namespace kxt {

// Presses a tab's start button as the user does and waits for the run it starts to end.
inline void runToEnd(MediaTab& tab, int timeoutMs = 300000) {
  tab.btnFFMChangeClick();
  EXPECT_TRUE(waitUntil([&] { return !tab.running(); }, timeoutMs));
}
inline void runToEnd(PdfTab& tab, int timeoutMs = 300000) {
  tab.btnPdfChangeClick();
  EXPECT_TRUE(waitUntil([&] { return !tab.running(); }, timeoutMs));
}
inline void runToEnd(PackagingTab& tab, int timeoutMs = 300000) {
  tab.btnScrambleStartClick();
  EXPECT_TRUE(waitUntil([&] { return !tab.running(); }, timeoutMs));
}

}  // namespace kxt
