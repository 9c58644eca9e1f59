#include "config/StartFile.h"

#include <QFile>
#include <QFileInfo>

#include "util/DropRules.h"
#include "util/FileNames.h"
#include "util/TextRules.h"

namespace kx {

StartFile startFileOf(const QByteArray& argument) {
  StartFile s;
  s.given = QFile::decodeName(argument);
  s.givenType = extractFileExt(s.given);
  // A name that is not valid text cannot be reached through that text.
  if (!nameRoundTrips(argument)) {
    s.unusable = shownBytes(argument);
    return s;
  }
  if (acceptedAsPdf(s.given)) {
    s.pdf = QFileInfo(s.given).absoluteFilePath();
    return s;
  }
  s.mediaFile = s.given;
  s.mediaType = s.givenType;
  return s;
}

}  // namespace kx
