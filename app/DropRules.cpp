/*
 * Turns the paths of one drop into the files to add and decides which tab accepts each file. Paths
 * are sorted case-insensitively, with equal ones kept in order. A directory gives only its own
 * files, hidden and system ones included, never those in subfolders. Acceptance goes by the
 * lowercased extension.
 */
#include "app/DropRules.h"

#include <QCollator>
#include <QDir>
#include <QFileInfo>

#include <algorithm>

#include "util/TextRules.h"

namespace kx {

void sortDroppedPaths(QStringList& paths) {
  QCollator collator;
  collator.setCaseSensitivity(Qt::CaseInsensitive);
  std::stable_sort(paths.begin(), paths.end(),
                   [&](const QString& a, const QString& b) { return collator.compare(a, b) < 0; });
}

QStringList filesOfDroppedPath(const QString& path) {
  const QFileInfo info(path);
  if (info.isFile()) return {path};
  QStringList files;
  // One separator whether or not the path ends with one: "/a/b" and "/a/b/" both give "/a/b/x".
  const QString base = path.endsWith(QLatin1Char('/')) ? path : path + QLatin1Char('/');
  for (const QString& name : QDir(path).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::NoSort))
    files << base + name;
  return files;
}

bool acceptedForMedia(const QString& file, const QStringList& suffixList) {
  return suffixList.contains(extractFileExt(file).toLower());
}

bool acceptedAsPdf(const QString& file) { return extractFileExt(file).toLower() == QLatin1String(".pdf"); }

PackagingOffer offerForPackaging(const QString& file, const QStringList& nameExtensionList) {
  // Checked before the extension, so a name starting ".-" is skipped even when its extension is in
  // the list.
  if (extractFileName(file).startsWith(QLatin1String(".-"))) return PackagingOffer::Skip;
  return containsNoCase(nameExtensionList, extractFileExt(file).toLower()) ? PackagingOffer::Accept
                                                                           : PackagingOffer::Reject;
}

}  // namespace kx
