// Files and folders through Qt. Names pass through Qt's text, so a name whose bytes are not
// valid text is seen in its decoded form, not told apart as the Linux flavour does.
#include "platform/FileSystem.h"

#include <cerrno>

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace kx {

QList<QByteArray> folderEntryNames(const QByteArray& folder) {
  QList<QByteArray> names;
  const QDir dir(QFile::decodeName(folder));
  for (const QString& name :
       dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Unsorted))
    names << QFile::encodeName(name);
  return names;
}

bool isFolderBytes(const QByteArray& path) { return QFileInfo(QFile::decodeName(path)).isDir(); }

bool isFileBytes(const QByteArray& path) { return QFileInfo(QFile::decodeName(path)).isFile(); }

// Qt tells no reason: a name already taken is EEXIST, any other failure EACCES.
int sameExistingFile(const QString& a, const QString& b) {
  // Qt knows no file identity: the real paths stand for it (hard links stay apart).
  const QString ra = QFileInfo(a).canonicalFilePath();
  const QString rb = QFileInfo(b).canonicalFilePath();
  if (ra.isEmpty() || rb.isEmpty()) return -1;
  return ra == rb ? 1 : 0;
}

namespace {

std::function<bool(const QString&)>& caseStandIn() {
  static std::function<bool(const QString&)> answer;
  return answer;
}

}  // namespace

void setNamesIgnoreCaseStandIn(std::function<bool(const QString&)> answer) { caseStandIn() = std::move(answer); }

// Qt does not tell a file system's rules: names differ by case everywhere.
bool namesIgnoreCase(const QString& folder) { return caseStandIn() ? caseStandIn()(folder) : false; }

int makeFolder(const QString& path) {
  if (QFileInfo::exists(path) || QFileInfo(path).isSymLink()) return EEXIST;
  return QDir().mkdir(path) ? 0 : EACCES;
}

bool isReadOnlyFile(const QString& path) { return !readOnlyReason(path).isEmpty(); }

// Qt gives no reason of the system's own: one text for every case.
QString readOnlyReason(const QString& path) {
  const QFileInfo info(path);
  if (!info.exists()) return {};
  const QFile::Permissions anyWrite = QFile::WriteOwner | QFile::WriteGroup | QFile::WriteOther;
  if (!info.isWritable() || !(info.permissions() & anyWrite)) return QStringLiteral("The file is read-only");
  return {};
}

}  // namespace kx
