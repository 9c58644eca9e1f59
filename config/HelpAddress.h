#pragma once

#include <QString>
#include <QUrl>

namespace kx {

// The help page's address from the language file's text: only a text with a scheme
// ("https:", "file:") is taken as an address; anything else names a file, an absolute path
// as it is and a relative one under the ConvertConfig folder, so a missing page stays a
// local "file not found" and is never sent to the web. Blank text gives an empty address.
QUrl helpAddress(const QString& text, const QString& configDir);

}  // namespace kx
