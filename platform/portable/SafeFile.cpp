#include "platform/SafeFile.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <cerrno>

namespace kx {

namespace {

WriteResult failure(const QString& path, const QString& reason) {
  WriteResult r;
  r.path = path;
  r.reason = reason;
  return r;
}

}  // namespace

// QSaveFile's temporary file: the target's name, "." and six letters or digits.
bool isSafeWriteTempName(const QString& fileName, const QString& targetName) {
  const QString prefix = targetName + QLatin1Char('.');
  if (fileName.size() != prefix.size() + 6 || !fileName.startsWith(prefix)) return false;
  for (qsizetype i = prefix.size(); i < fileName.size(); ++i)
    if (!fileName.at(i).isLetterOrNumber() || fileName.at(i).unicode() > 127) return false;
  return true;
}

// QSaveFile writes a temporary file beside the target and renames it over the target only
// when every write succeeded. Where the folder takes no temporary file, it writes into the
// file itself: unlike the Linux flavour, a full disk can then leave that file cut short.
// A save that was killed may leave QSaveFile's temporary file behind.
WriteResult writeFileSafely(const QString& path, const QByteArray& bytes) {
  // A symbolic link stays a link: the file it points to is the one replaced.
  QString real = QFileInfo(path).absoluteFilePath();
  const QFileInfo info(real);
  if (info.isSymLink() && info.exists()) real = info.canonicalFilePath();
  const QFileInfo target(real);
  if (target.exists() && !target.isWritable()) return failure(path, qt_error_string(EACCES));
  const bool folderWritable = QFileInfo(target.absolutePath()).isWritable();

  QSaveFile file(real);
  file.setDirectWriteFallback(true);
  if (!file.open(QIODevice::WriteOnly)) return failure(path, file.errorString());
  if (file.write(bytes) != bytes.size() || !file.commit()) return failure(path, file.errorString());
  WriteResult r;
  r.ok = true;
  r.path = path;
  r.inPlace = !folderWritable;
  return r;
}

// Qt cannot open without waiting: the kind of file is looked at first, which a file swapped in
// between could still get past.
bool readRegularFile(const QString& path, QByteArray* bytes, QString* reason) {
  const QFileInfo info(path);
  if (info.exists() && !info.isFile()) {
    *reason = QStringLiteral("Not a regular file");
    return false;
  }
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) {
    *reason = f.errorString();
    return false;
  }
  *bytes = f.readAll();
  if (f.error() != QFileDevice::NoError) {
    *reason = f.errorString();
    return false;
  }
  return true;
}

}  // namespace kx
