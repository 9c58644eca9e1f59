// The kernel's mount table (/proc/self/mountinfo) to its entries.
#include <QFile>

#include "FuzzSupport.h"
#include "platform/linux/MountTable.h"

namespace {

// A folder as the kernel writes it in the table: blanks, tabs, line breaks and backslashes as
// "\ooo".
QByteArray escaped(const QString& folder) {
  QByteArray out;
  for (const char c : QFile::encodeName(folder)) {
    if (c == ' ' || c == '\t' || c == '\n' || c == '\\')
      out += '\\' + QByteArray::number(uchar(c), 8).rightJustified(3, '0');
    else
      out += c;
  }
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QByteArray text(reinterpret_cast<const char*>(data), qsizetype(size));
  const QList<kx::MountEntry> table = kx::parseMountInfo(text);
  // At most one entry a line, each at an absolute folder.
  KXF_CHECK(table.size() <= text.count('\n') + 1, QString::number(text.count('\n') + 1), QString::number(table.size()));
  for (const kx::MountEntry& e : table) {
    KXF_CHECK(e.mountPoint.startsWith(QLatin1Char('/')), QStringLiteral("/..."), e.mountPoint);
    KXF_CHECK(!e.device.isEmpty(), QStringLiteral("a device"), e.device);
    KXF_CHECK(kx::isMountPointIn(table, e.mountPoint), e.mountPoint, QString());
    // The folder written back as the kernel writes it reads the same.
    const QList<kx::MountEntry> again =
        kx::parseMountInfo("36 35 98:0 / " + escaped(e.mountPoint) + " rw,noatime master:1 - ext4 /dev/sdb1 rw\n");
    KXF_CHECK(again.size() == 1 && again.at(0).mountPoint == e.mountPoint, e.mountPoint,
              again.isEmpty() ? QString() : again.at(0).mountPoint);
  }
  // The same table read from a file.
  const QList<kx::MountEntry> read = kx::readMountInfo(kxf::inputFile(data, size));
  KXF_CHECK(read.size() == table.size(), QString::number(table.size()), QString::number(read.size()));
  return 0;
}
