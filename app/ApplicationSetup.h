#pragma once

namespace kx {

// What must be settled before the application object exists: the browser engine's sandbox
// when running as root, and software drawing for the help tab's browser, so that showing it
// never turns the whole window into an OpenGL surface (made again, and drawn through a
// software GL rasteriser on machines without a graphics driver).
void prepareApplication();

}  // namespace kx
