#pragma once

#include <QString>

class QLabel;

namespace kx {

class Dialogs;

// Replaces the label's animation with the GIF at path and starts it. A missing file changes
// nothing; a file that cannot be read as a GIF is named in a message with the reason, and the
// label keeps its picture.
void loadGif(QLabel* target, const QString& path, Dialogs& dialogs);

}  // namespace kx
