// UDisks2's answer to GetManagedObjects to the removable drives' mount points and the steps of
// an eject. Input: a JSON object of object paths -> interfaces -> properties. A property value
// is a boolean, a number, a string, a list of strings, {"o": path} for an object path or
// {"aay": [...]} for byte strings (each sent with its closing NUL, as UDisks2 sends them).
#include <QDBusObjectPath>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>

#include <algorithm>

#include "FuzzSupport.h"
#include "platform/linux/UDisksDiskService.h"

namespace {

// Only valid object paths travel on the bus.
bool validObjectPath(const QString& path) {
  if (path == QLatin1String("/")) return true;
  if (!path.startsWith(QLatin1Char('/')) || path.endsWith(QLatin1Char('/'))) return false;
  for (const QString& element : path.mid(1).split(QLatin1Char('/'))) {
    if (element.isEmpty()) return false;
    for (const QChar c : element)
      if (!(c.isLetterOrNumber() && c.unicode() < 128) && c != QLatin1Char('_')) return false;
  }
  return true;
}

QVariant valueOf(const QJsonValue& v, QStringList& mountPoints) {
  switch (v.type()) {
    case QJsonValue::Bool:
      return v.toBool();
    case QJsonValue::Double: {
      const double d = v.toDouble();
      return d >= -2147483648.0 && d <= 2147483647.0 && d == double(int(d)) ? QVariant(int(d)) : QVariant(d);
    }
    case QJsonValue::String:
      return v.toString();
    case QJsonValue::Array:
      return v.toVariant().toStringList();
    case QJsonValue::Object: {
      const QJsonObject o = v.toObject();
      if (o.contains(QLatin1String("o"))) {
        const QString path = o.value(QLatin1String("o")).toString();
        return validObjectPath(path) ? QVariant::fromValue(QDBusObjectPath(path)) : QVariant();
      }
      QList<QByteArray> list;
      for (const QJsonValue& item : o.value(QLatin1String("aay")).toArray()) {
        const QByteArray bytes = item.toString().toUtf8() + '\0';
        list << bytes;
        // The folders as the service reads them: up to the first NUL, cleaned.
        const QByteArray name = bytes.left(bytes.indexOf('\0'));
        if (!name.isEmpty()) mountPoints << QDir::cleanPath(QFile::decodeName(name));
      }
      return QVariant::fromValue(list);
    }
    default:
      return {};
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QJsonObject root =
      QJsonDocument::fromJson(QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size))).object();
  kx::UDisksObjects objects;
  QStringList mountPoints;
  for (auto object = root.begin(); object != root.end(); ++object) {
    if (!validObjectPath(object.key())) continue;
    QMap<QString, QVariantMap> interfaces;
    const QJsonObject ifaces = object.value().toObject();
    for (auto iface = ifaces.begin(); iface != ifaces.end(); ++iface) {
      QVariantMap properties;
      const QJsonObject props = iface.value().toObject();
      for (auto p = props.begin(); p != props.end(); ++p) properties.insert(p.key(), valueOf(p.value(), mountPoints));
      interfaces.insert(iface.key(), properties);
    }
    objects.insert(object.key(), interfaces);
  }

  const QStringList mounts = kx::udisksRemovableMounts(objects);
  QStringList sorted = mounts;
  std::sort(sorted.begin(), sorted.end());
  sorted.removeDuplicates();
  KXF_CHECK(sorted == mounts, sorted.join(QLatin1Char('|')), mounts.join(QLatin1Char('|')));
  for (const QString& m : mounts) {
    KXF_CHECK(!m.isEmpty() && QDir::cleanPath(m) == m, QDir::cleanPath(m), m);
    // Each removable drive's folder can be ejected, also named with a final "/".
    for (const QString& folder : {m, m + QLatin1Char('/')}) {
      const std::optional<kx::UDisksEjection> e = kx::udisksEjection(objects, folder);
      KXF_CHECK(e.has_value(), QStringLiteral("an ejection"), folder);
      KXF_CHECK(!e->filesystems.isEmpty() &&
                    objects.value(e->drive).contains(QStringLiteral("org.freedesktop.UDisks2.Drive")),
                QStringLiteral("file systems of a drive"), e->drive);
      const QSet<QString> distinct(e->filesystems.begin(), e->filesystems.end());
      KXF_CHECK(distinct.size() == e->filesystems.size(), QStringLiteral("each once"),
                e->filesystems.join(QLatin1Char('|')));
    }
  }
  // Any other folder is none of the service's removable drives.
  for (const QString& folder : mountPoints) {
    if (mounts.contains(folder)) continue;
    const std::optional<kx::UDisksEjection> e = kx::udisksEjection(objects, folder);
    KXF_CHECK(!e.has_value(), QStringLiteral("no ejection"), folder);
  }
  return 0;
}
