#pragma once

#include <QString>
#include <QStringList>
#include <QUrl>

namespace kx {

// Sorts dropped paths by the locale's comparison without letter case (a.mp4 before B.mp4).
void sortDroppedPaths(QStringList& paths);

// The files a drop offers: an existing file itself, anything else as a folder whose files
// directly inside count (no sub-folders), in the file system's order.
QStringList filesOfDroppedPath(const QString& path);

// The same from the path's bytes. A file whose name cannot be used as text (see
// nameRoundTrips) is not offered but named in `unusable`, as it is shown.
struct DroppedFiles {
  QStringList files;
  QStringList unusable;
};
DroppedFiles listDroppedPath(const QByteArray& path);

// The bytes of a dropped local file's path, taken from the address itself, so a name that
// is not valid text keeps its bytes.
QByteArray localFileBytes(const QUrl& url);

// The media tab's test: the lower-cased extension is one of the accepted suffixes.
bool acceptedForMedia(const QString& file, const QStringList& suffixList);
// The PDF tab's test: the lower-cased extension is exactly ".pdf".
bool acceptedAsPdf(const QString& file);

enum class PackagingOffer { Skip, Reject, Accept };
// Offering a file to the packaging input list: names beginning ".-" are the packaging
// tool's own outputs and are skipped; an extension outside the list is rejected.
PackagingOffer offerForPackaging(const QString& file, const QStringList& nameExtensionList);

}  // namespace kx
