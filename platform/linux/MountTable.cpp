#include "platform/linux/MountTable.h"

#include <QDir>
#include <QFile>

namespace kx {

namespace {

// The kernel writes blanks, tabs, line breaks and backslashes in paths as "\ooo".
QString unescapeOctal(const QByteArray& field) {
  QByteArray out;
  out.reserve(field.size());
  for (qsizetype i = 0; i < field.size(); ++i) {
    const char c = field.at(i);
    if (c == '\\' && i + 3 < field.size()) {
      const QByteArray digits = field.mid(i + 1, 3);
      bool ok = digits.size() == 3;
      for (char d : digits) ok = ok && d >= '0' && d <= '7';
      if (ok) {
        out.append(char(digits.toInt(nullptr, 8)));
        i += 3;
        continue;
      }
    }
    out.append(c);
  }
  return QFile::decodeName(out);
}

}  // namespace

QList<MountEntry> parseMountInfo(const QByteArray& text) {
  QList<MountEntry> out;
  for (const QByteArray& line : text.split('\n')) {
    // id parent major:minor root mount-point options [optional fields...] - type source super-options
    // Fields are cut at blanks only: the kernel escapes blanks, tabs and line breaks in paths
    // but writes any other byte as it is, a CR or a form feed in a stick's name included.
    QList<QByteArray> f;
    for (const QByteArray& field : line.split(' '))
      if (!field.isEmpty()) f << field;
    if (f.size() < 7) continue;
    const qsizetype dash = f.indexOf(QByteArray("-"), 6);
    if (dash < 0 || dash + 1 >= f.size()) continue;
    MountEntry e;
    e.device = QString::fromLatin1(f.at(2));
    e.root = unescapeOctal(f.at(3));
    e.mountPoint = unescapeOctal(f.at(4));
    e.fsType = unescapeOctal(f.at(dash + 1));
    e.source = dash + 2 < f.size() ? unescapeOctal(f.at(dash + 2)) : QString();
    if (!e.mountPoint.startsWith(QLatin1Char('/'))) continue;
    out << e;
  }
  return out;
}

QList<MountEntry> readMountInfo(const QString& path) {
  QFile f(path);
  // /proc files report no size: read until the end.
  if (!f.open(QIODevice::ReadOnly)) return {};
  return parseMountInfo(f.readAll());
}

bool isMountPointIn(const QList<MountEntry>& table, const QString& folder) {
  const QString wanted = QDir::cleanPath(folder);
  for (const MountEntry& e : table)
    if (QDir::cleanPath(e.mountPoint) == wanted) return true;
  return false;
}

}  // namespace kx
