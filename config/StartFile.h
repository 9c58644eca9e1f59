#pragma once

#include <QByteArray>
#include <QString>

namespace kx {

// The file Korvex was started with (its first argument, as the system gave it) and where it goes.
struct StartFile {
  QString given;      // the argument as text
  QString givenType;  // its extension, dot included: without one, a start may only bring a running copy forward
  QString mediaFile;  // lumatoFile: the file for the waiting list, or empty
  QString mediaType;  // lumatoFileType: its extension
  QString pdf;        // a PDF goes to the PDF list, absolute, and the waiting list starts empty
  QString unusable;   // a name that is not valid text, as shown: named in a message, not added
};
StartFile startFileOf(const QByteArray& argument);

}  // namespace kx
