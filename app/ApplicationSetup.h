#pragma once

namespace kx {

// What must be settled before the application object exists for the help module's browser
// engine, loaded later: its sandbox when running as root, and shared OpenGL contexts. The
// help module draws the browser in software (help/HelpBrowser.cpp), so nothing of Korvex
// draws through OpenGL, and under X11 no OpenGL driver is loaded at all.
void prepareApplication();
// Called once the application object exists: the environment is again the one Korvex was
// started with, so the tools it starts see nothing of the above.
void applicationCreated();

}  // namespace kx
