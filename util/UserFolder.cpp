/*
 * Turns typed folder text into an absolute, cleaned path by trimming it, expanding a leading "~"
 * and anchoring relative text at homeDir.
 */
#include "util/UserFolder.h"

#include <QDir>

#include "util/TextRules.h"

namespace kx {

QString resolveUserFolder(const QString& typed, const QString& homeDir) {
  QString folder = trimText(typed);
  if (folder.isEmpty()) return {};
  if (folder == QLatin1String("~")) {
    folder = homeDir;
  } else if (folder.startsWith(QLatin1String("~/"))) {
    // mid(1) keeps the slash, so "~/x" with home "/h" gives "/h/x".
    folder = homeDir + folder.mid(1);
  } else if (!QDir::isAbsolutePath(folder)) {
    folder = homeDir + QLatin1Char('/') + folder;
  }
  return QDir::cleanPath(folder);
}

}  // namespace kx
