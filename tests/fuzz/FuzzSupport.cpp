/*
 * Gives each fuzz process one temporary folder, made with mkdtemp on first use and removed
 * recursively at normal exit. inputFile writes each input into that folder, so it depends on
 * workFolder and on the shared folderBytes state. parts cuts an input at NUL bytes, and fail
 * aborts with a message so that a broken property counts as a crash.
 */
#include "FuzzSupport.h"

#include <fcntl.h>
#include <unistd.h>

#include <QDir>
#include <cstring>

namespace kxf {

namespace {

// Stays empty until workFolder succeeds, so removeFolder does nothing if no folder was made.
QByteArray folderBytes;

void removeFolder() {
  if (!folderBytes.isEmpty()) QDir(QString::fromLocal8Bit(folderBytes)).removeRecursively();
}

}  // namespace

QString workFolder() {
  if (folderBytes.isEmpty()) {
    QByteArray pattern = QDir::tempPath().toLocal8Bit() + "/korvex-fuzz-XXXXXX";
    if (!::mkdtemp(pattern.data())) {
      std::perror("mkdtemp");
      std::abort();
    }
    folderBytes = pattern;
    std::atexit(removeFolder);
  }
  return QString::fromLocal8Bit(folderBytes);
}

QString inputFile(const uint8_t* data, size_t size) {
  const QString path = workFolder() + QStringLiteral("/input");
  const QByteArray native = path.toLocal8Bit();
  const int fd = ::open(native.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) {
    std::perror("open");
    std::abort();
  }
  size_t done = 0;
  // write may be partial, so loop until every byte is written. A zero or negative count aborts.
  while (done < size) {
    const ssize_t n = ::write(fd, data + done, size - done);
    if (n <= 0) {
      std::perror("write");
      std::abort();
    }
    done += size_t(n);
  }
  ::close(fd);
  return path;
}

QList<QByteArray> parts(const uint8_t* data, size_t size, int count) {
  QList<QByteArray> out;
  size_t start = 0;  // past the end once the last part has been taken
  for (int i = 0; i < count; ++i) {
    if (start > size) {
      out << QByteArray();
      continue;
    }
    const size_t left = size - start;
    // The last part skips the NUL search and keeps the rest. For example, "a\0b\0c" with count 2
    // gives "a" and "b\0c".
    const void* nul = i + 1 < count && left > 0 ? std::memchr(data + start, 0, left) : nullptr;
    const size_t end = nul ? size_t(static_cast<const uint8_t*>(nul) - data) : size;
    out << QByteArray(reinterpret_cast<const char*>(data) + start, qsizetype(end - start));
    // After the last part, start is size + 1, so any later parts are null. For example, "a\0" with
    // count 3 gives "a", an empty part and a null part.
    start = end + 1;
  }
  return out;
}

void fail(const char* what, const QString& expected, const QString& got) {
  std::fprintf(stderr, "property broken: %s\n  expected: \"%s\"\n  got:      \"%s\"\n", what,
               expected.toUtf8().constData(), got.toUtf8().constData());
  std::fflush(stderr);
  std::abort();
}

}  // namespace kxf
