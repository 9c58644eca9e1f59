/*
 * Turns dropped addresses and files chosen in the dialog into the file lists the tabs take, and
 * builds the refusal message and dialog filters from the accepted extensions. Paths travel as
 * bytes until nameRoundTrips shows a name survives conversion to text. sortOffer lists each path
 * through listDroppedPath and applies the caller's test to every file it yields.
 */
#include "util/DropRules.h"

#include <QCollator>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

#include "platform/FileSystem.h"
#include "util/FileNames.h"
#include "util/TextRules.h"

namespace kx {

void sortDroppedPaths(QStringList& paths) {
  // QCollator uses the default locale. stable_sort keeps names that compare equal, such as ones
  // differing only in case, in their given order.
  QCollator collator;
  collator.setCaseSensitivity(Qt::CaseInsensitive);
  std::stable_sort(paths.begin(), paths.end(),
                   [&](const QString& a, const QString& b) { return collator.compare(a, b) < 0; });
}

QStringList filesOfDroppedPath(const QString& path) { return listDroppedPath(QFile::encodeName(path)).files; }

DroppedFiles listDroppedPath(const QByteArray& path) {
  DroppedFiles out;
  // A name that converts to text and back unchanged is offered as a path. Any other name is kept
  // only in its shown form, never as a path.
  auto offer = [&out](const QByteArray& file) {
    if (nameRoundTrips(file))
      out.files << QFile::decodeName(file);
    else
      out.unusable << shownBytes(file);
  };
  if (isFileBytes(path)) {
    offer(path);
    return out;
  }
  // Every entry that is no folder counts: hidden files, links to files, special files.
  const QByteArray base = path.endsWith('/') ? path : path + '/';
  // Sub-folders are skipped, not entered, so only files directly inside the folder count.
  for (const QByteArray& name : folderEntryNames(path))
    if (!isFolderBytes(base + name)) offer(base + name);
  return out;
}

QByteArray localFileBytes(const QUrl& url) {
  // Decoding the percent escapes of the encoded path by hand keeps bytes that are not valid UTF-8,
  // which a decoded text path would lose.
  return QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1());
}

std::optional<DroppedPaths> localDropPaths(const QList<QUrl>& urls) {
  DroppedPaths dropped;
  for (const QUrl& url : urls) {
    // A single non-local address makes the whole drop unusable, not just that entry.
    if (!url.isLocalFile() || !(url.host().isEmpty() || url.host() == QLatin1String("localhost"))) return std::nullopt;
    const QByteArray bytes = localFileBytes(url);
    if (nameRoundTrips(bytes))
      dropped.paths << QFile::decodeName(bytes);
    else
      dropped.unusable << bytes;
  }
  return dropped;
}

OfferedFiles sortOffer(const QList<QByteArray>& paths, const std::function<bool(const QString&)>& takes) {
  OfferedFiles offer;
  for (const QByteArray& path : paths) {
    const DroppedFiles listed = listDroppedPath(path);
    for (const QString& file : listed.files) {
      // A refused file is named by its visible file name only, without its folder.
      if (takes(file))
        offer.taken << file;
      else
        offer.refused << visibleName(extractFileName(file));
    }
    // Unusable names are tested in their shown form, so the tab's test still applies; ones it
    // would not take are left out without a word.
    for (const QString& shown : listed.unusable)
      if (takes(shown)) offer.unusable << shown;
  }
  return offer;
}

QList<QByteArray> chosenPaths(QStringList files) {
  sortDroppedPaths(files);
  QList<QByteArray> paths;
  // Empty entries are dropped after sorting, so no empty path is offered.
  for (const QString& file : files)
    if (!file.isEmpty()) paths << QFile::encodeName(file);
  return paths;
}

QString refusedFilesMessage(const QStringList& shownNames, const QString& reason) {
  // A reason that is blank after trimming counts as none. The names are joined with CRLF, and the
  // reason follows on its own line.
  const QString text = trimText(reason).isEmpty() ? QStringLiteral("Files of this type cannot be added.") : reason;
  return shownNames.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n") + text;
}

namespace {
// ".mp4" and ".MP4" name one type.
QStringList distinctExtensions(const QStringList& accepted) {
  QStringList out;
  for (const QString& e : accepted) {
    // Each extension is trimmed and lower-cased, so " .MP4" and ".mp4" count once; the first
    // occurrence keeps its place.
    const QString t = trimText(e).toLower();
    if (!t.isEmpty() && !out.contains(t)) out << t;
  }
  return out;
}
}  // namespace

QString refusedFilesMessage(const QStringList& shownNames, const QString& reason, const QStringList& accepted,
                            const QString& acceptedWords) {
  const QString message = refusedFilesMessage(shownNames, reason);
  const QString line = acceptedTypesLine(accepted, acceptedWords);
  // When nothing is accepted, the line is empty and the message ends at the reason with no
  // trailing CRLF.
  return line.isEmpty() ? message : message + QStringLiteral("\r\n") + line;
}

QString acceptedTypesLine(const QStringList& accepted, const QString& acceptedWords) {
  QStringList names;
  // For example, {".mp4", "MKV", ".MP4"} gives "mp4, mkv", so the line reads "Accepted types: mp4,
  // mkv".
  for (const QString& e : distinctExtensions(accepted)) names << (e.startsWith(QLatin1Char('.')) ? e.mid(1) : e);
  if (names.isEmpty()) return {};
  const QString words = trimText(acceptedWords).isEmpty() ? QStringLiteral("Accepted types: %1") : acceptedWords;
  // words is const, so it is copied before replace, which changes the string in place; every "%1"
  // is replaced.
  return QString(words).replace(QStringLiteral("%1"), names.join(QStringLiteral(", ")));
}

QStringList openFileFilters(const QStringList& accepted, const QString& acceptedWords, const QString& allFiles) {
  QStringList patterns;
  for (const QString& e : distinctExtensions(accepted))
    patterns << QLatin1Char('*') + (e.startsWith(QLatin1Char('.')) ? e : QLatin1Char('.') + e);
  QStringList filters;
  if (!patterns.isEmpty()) {
    const QString words = trimText(acceptedWords).isEmpty() ? QStringLiteral("Accepted files (%1)") : acceptedWords;
    filters << QString(words).replace(QStringLiteral("%1"), patterns.join(QLatin1Char(' ')));
  }
  // The all-files filter always comes last, even when nothing is accepted.
  filters << (trimText(allFiles).isEmpty() ? QStringLiteral("All files (*)") : allFiles);
  return filters;
}

bool acceptedForMedia(const QString& file, const QStringList& suffixList) {
  // The list is compared as it is, so its entries must be lower case with their dot to match.
  return suffixList.contains(extractFileExt(file).toLower());
}

bool acceptedAsPdf(const QString& file) { return extractFileExt(file).toLower() == QLatin1String(".pdf"); }

PackagingOffer offerForPackaging(const QString& file, const QStringList& nameExtensionList) {
  // The ".-" check comes before the extension test, so such a file is skipped even when its
  // extension is listed.
  if (extractFileName(file).startsWith(QLatin1String(".-"))) return PackagingOffer::Skip;
  return containsNoCase(nameExtensionList, extractFileExt(file).toLower()) ? PackagingOffer::Accept
                                                                           : PackagingOffer::Reject;
}

}  // namespace kx
