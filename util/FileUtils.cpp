/*
 * File system helpers: a recursive delete and a case-insensitive search built on QDir listings
 * that include hidden and system entries, an in-use check, a size lookup, and path identity.
 * resolvedPath and placeOf both walk up to the deepest part of a path that exists and keep the
 * names below it. This lets paths that do not exist yet still be made canonical or compared.
 * samePlace asks sameExistingFile first and compares names below a shared folder only when that
 * answer is negative.
 */
#include "util/FileUtils.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "platform/FileSystem.h"
#include "platform/ProcessTable.h"
#include "util/TextRules.h"

namespace kx {

namespace {
// NoDotAndDotDot keeps "." and ".." out of the listings; without it the recursion below would
// never end. Hidden and System make dot files count too.
const QDir::Filters kAllEntries = QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot;
}

bool DelDirAll(const QString& aDir) {
  QDir dir(aDir);
  for (const QFileInfo& e : dir.entryInfoList(kAllEntries, QDir::NoSort)) {
    // A linked folder is removed as a link, never entered, so the delete stays inside the tree.
    if (e.isDir() && !e.isSymLink())
      DelDirAll(e.absoluteFilePath());
    else
      QFile::remove(e.absoluteFilePath());
  }
  // rmdir fails quietly when anything could not be removed; the result is true either way.
  dir.rmdir(dir.absolutePath());
  return true;
}

static void searchInto(const QString& name, const QString& root, bool fileOnly, bool recurse, QStringList& out) {
  // Avoids a double slash when the root is "/", e.g. "/" plus "a" gives "/a".
  const QString base = root.endsWith(QLatin1Char('/')) ? root : root + QLatin1Char('/');
  for (const QFileInfo& e : QDir(root).entryInfoList(kAllEntries, QDir::NoSort)) {
    const bool matches = e.fileName().compare(name, Qt::CaseInsensitive) == 0;
    if (e.isDir() && !e.isSymLink()) {
      if (matches && !fileOnly) out << base + e.fileName();
      if (recurse && e.isReadable()) searchInto(name, base + e.fileName(), fileOnly, recurse, out);
    } else if (matches) {
      out << base + e.fileName();
    }
  }
}

QStringList SearchFile(const QString& sFileName, const QString& sRootDir, bool bFileOnly, bool bRecurse) {
  QStringList out;
  // A root that is missing or is a file gives an empty list.
  if (QFileInfo(sRootDir).isDir()) searchInto(sFileName, sRootDir, bFileOnly, bRecurse, out);
  return out;
}

bool IsFileInUse(const QString& fName) { return !fileInUseReason(fName).isEmpty(); }

// A read-only reason wins over an open handle held by another process.
QString fileInUseReason(const QString& fName) {
  const QString readOnly = readOnlyReason(fName);
  if (!readOnly.isEmpty()) return readOnly;
  // Without share modes, a file that another process of ours holds open counts as in use.
  if (fileHeldByOtherProcess(fName)) return QStringLiteral("Another program has the file open");
  return {};
}

bool GetFileLength(const QString& path, qint64* size, QString* error) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) {
    if (error) *error = path + QStringLiteral("\n") + f.errorString();
    return false;
  }
  *size = f.size();
  return true;
}

QString resolvedPath(const QString& path) {
  QString existing = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
  QString rest;
  // E.g. /a/b/c where only /a exists: rest becomes "c", then "b/c", and existing becomes /a. If /a
  // resolves to /x, the result is /x/b/c.
  while (!QFileInfo::exists(existing)) {
    const QString parent = QFileInfo(existing).path();
    // At the file system root, path() returns the path itself, so the walk stops there.
    if (parent == existing) break;
    rest = rest.isEmpty() ? QFileInfo(existing).fileName() : QFileInfo(existing).fileName() + QLatin1Char('/') + rest;
    existing = parent;
  }
  const QString real = QFileInfo(existing).canonicalFilePath();
  // If the existing part cannot be made canonical, its cleaned absolute form is used.
  const QString base = real.isEmpty() ? existing : real;
  if (rest.isEmpty()) return base;
  return base.endsWith(QLatin1Char('/')) ? QString(base + rest) : QString(base + QLatin1Char('/') + rest);
}

namespace {

// A path as the deepest folder above its name that exists, and the names below that folder.
struct Place {
  QString folder;
  QStringList names;
};

Place placeOf(const QString& path) {
  Place p;
  QString at = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
  // At least one name is always taken, even when the path is itself a folder: /tmp gives folder
  // "/" with names [tmp]. /tmp/new/f, with only /tmp existing, gives folder /tmp with names [new,
  // f].
  do {
    p.names.prepend(QFileInfo(at).fileName());
    const QString up = QFileInfo(at).path();
    if (up == at) break;
    at = up;
  } while (!QFileInfo(at).isDir());
  p.folder = at;
  return p;
}

}  // namespace

bool samePlace(const QString& a, const QString& b) {
  const int same = sameExistingFile(a, b);
  // A negative result means no answer from identity, so the names are compared instead.
  if (same >= 0) return same == 1;
  // Names still to be made are compared inside the folder that holds them, known by its
  // identity (a bind mount shows one folder under two paths), as that folder's file system
  // compares names: without letter case on a FAT disk.
  const Place pa = placeOf(a);
  const Place pb = placeOf(b);
  // Paths with different depths below their folders can never be one place.
  if (pa.names.size() != pb.names.size() || sameExistingFile(pa.folder, pb.folder) != 1) return false;
  const Qt::CaseSensitivity cs = namesIgnoreCase(pa.folder) ? Qt::CaseInsensitive : Qt::CaseSensitive;
  for (qsizetype i = 0; i < pa.names.size(); ++i)
    if (pa.names[i].compare(pb.names[i], cs) != 0) return false;
  return true;
}

QString ExtractFileNameNoExt(const QString& fileString) {
  const QString name = extractFileName(fileString);
  // Cuts as many characters from the end as extractFileExt returns for the name.
  return name.left(name.size() - extractFileExt(name).size());
}

}  // namespace kx
