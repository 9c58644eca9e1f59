#pragma once

namespace kx {

// What must be settled before the application object exists: the browser engine's sandbox
// when running as root, and software drawing for the help tab's browser, so that showing it
// never turns the whole window into an OpenGL surface (made again, and drawn through a
// software GL rasteriser on machines without a graphics driver). Nothing of Korvex draws
// through OpenGL, so under X11 no OpenGL driver is loaded at all.
void prepareApplication();
// Called once the application object exists: the environment is again the one Korvex was
// started with, so the tools it starts see nothing of the above.
void applicationCreated();

}  // namespace kx
