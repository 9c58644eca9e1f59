// A drop's address list (text/uri-list) to the paths of the files dropped, as the window reads
// it: Qt's reading of the list, then the path's bytes from each local address. Every line is
// also taken as the bytes of a path that a file manager drops.
#include <QFile>
#include <QMimeData>
#include <QUrl>

#include "FuzzSupport.h"
#include "util/DropRules.h"
#include "util/FileNames.h"

namespace {

QString hex(const QByteArray& b) { return QString::fromLatin1(b.toHex(' ')); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QByteArray list(reinterpret_cast<const char*>(data), qsizetype(size));
  QMimeData mime;
  mime.setData(QStringLiteral("text/uri-list"), list);
  QStringList paths;
  for (const QUrl& url : mime.urls()) {
    if (!url.isLocalFile()) continue;
    const QByteArray bytes = kx::localFileBytes(url);
    if (kx::nameRoundTrips(bytes)) {
      KXF_CHECK(QFile::encodeName(QFile::decodeName(bytes)) == bytes, hex(bytes), QString());
      // The path taken as text names the same file as the address's bytes.
      if (url.host().isEmpty())
        KXF_CHECK(QFile::encodeName(url.toLocalFile()) == bytes, hex(bytes), hex(QFile::encodeName(url.toLocalFile())));
      paths << QFile::decodeName(bytes);
    } else {
      kx::shownBytes(bytes);
    }
  }
  kx::sortDroppedPaths(paths);
  qsizetype named = 0;
  for (const QString& p : paths) named += p.isEmpty() ? 0 : 1;
  KXF_CHECK(kx::chosenPaths(paths).size() == named, QString::number(named),
            QString::number(kx::chosenPaths(paths).size()));

  // A file manager's address of an absolute path gives back its bytes, whatever they are:
  // percent-encoded bytes, and Qt's own address of the path as text.
  for (QByteArray line : list.split('\n')) {
    if (line.endsWith('\r')) line.chop(1);
    const QByteArray path = '/' + line;
    if (path.startsWith("//")) continue;  // a host, not a path
    const QUrl encoded = QUrl::fromEncoded("file://" + path.toPercentEncoding("/"));
    KXF_CHECK(kx::localFileBytes(encoded) == path, hex(path), hex(kx::localFileBytes(encoded)));
    const QString text = QFile::decodeName(path);
    const QUrl local = QUrl::fromLocalFile(text);
    KXF_CHECK(kx::localFileBytes(local) == QFile::encodeName(text), text, QFile::decodeName(kx::localFileBytes(local)));
  }
  return 0;
}
