#pragma once

#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>
#include <optional>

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

// The addresses of a drop as local paths: as text, and as bytes where a name is not valid text.
// None when an address is no file on this machine (no host, or "localhost"): such a drop is
// not one the window takes.
struct DroppedPaths {
  QStringList paths;
  QList<QByteArray> unusable;
};
std::optional<DroppedPaths> localDropPaths(const QList<QUrl>& urls);

// The paths offered to a list (the paths of a drop, or the files chosen in the file dialog),
// sorted by the list's test: every file of each path, as listDroppedPath lists them.
struct OfferedFiles {
  QStringList taken;     // the files the test takes, in order
  QStringList refused;   // the names of the other files, as shown
  QStringList unusable;  // the files it would take whose names are not valid text, as shown
};
OfferedFiles sortOffer(const QList<QByteArray>& paths, const std::function<bool(const QString&)>& takes);
// Files chosen in the file dialog as the paths of a drop: sorted as a drop's, as bytes.
QList<QByteArray> chosenPaths(QStringList files);
// The message for chosen files that a list does not take: their names, one a line, then the
// reason the language file gives, or the built-in one when it gives none.
QString refusedFilesMessage(const QStringList& shownNames, const QString& reason);
// The same with a last line naming what the tab takes ("%1" in `acceptedWords`, else
// "Accepted types: %1"), the extensions listed without their dots.
QString refusedFilesMessage(const QStringList& shownNames, const QString& reason, const QStringList& accepted,
                            const QString& acceptedWords);
// The add-files dialog's filters: the accepted extensions ("%1" in `acceptedWords` for the
// patterns, else "Accepted files (%1)"), then every file (`allFiles`, else "All files (*)").
// That last line alone; empty when nothing is accepted.
QString acceptedTypesLine(const QStringList& accepted, const QString& acceptedWords);
QStringList openFileFilters(const QStringList& accepted, const QString& acceptedWords, const QString& allFiles);

// The media tab's test: the lower-cased extension is one of the accepted suffixes.
bool acceptedForMedia(const QString& file, const QStringList& suffixList);
// The PDF tab's test: the lower-cased extension is exactly ".pdf".
bool acceptedAsPdf(const QString& file);

enum class PackagingOffer { Skip, Reject, Accept };
// Offering a file to the packaging input list: names beginning ".-" are the packaging
// tool's own outputs and are skipped; an extension outside the list is rejected.
PackagingOffer offerForPackaging(const QString& file, const QStringList& nameExtensionList);

}  // namespace kx
