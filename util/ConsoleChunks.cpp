/*
 * Buffers a tool's output and hands it back in chunks cut after the last line end inside each
 * 1024-byte window. flush gives up whatever is left when the tool has ended.
 */
#include "util/ConsoleChunks.h"

#include <QtGlobal>

namespace kx {

QByteArrayList ConsoleChunker::feed(const QByteArray& bytes) {
  pending_ += bytes;
  QByteArrayList out;
  qsizetype from = 0;
  while (from < pending_.size()) {
    const QByteArray head = pending_.mid(from, kChunkBytes);
    // Either \r or \n counts, so output redrawn with carriage returns is cut as well. A full
    // window without a line end goes out whole, while a shorter tail waits for more bytes.
    const qsizetype lineEnd = qMax(head.lastIndexOf('\r'), head.lastIndexOf('\n'));
    qsizetype cut = head.size();
    if (lineEnd >= 0)
      cut = lineEnd + 1;
    else if (head.size() < kChunkBytes)
      break;
    out << head.left(cut);
    from += cut;
  }
  pending_.remove(0, from);
  return out;
}

QByteArrayList ConsoleChunker::flush() {
  QByteArrayList out;
  for (qsizetype from = 0; from < pending_.size(); from += kChunkBytes) out << pending_.mid(from, kChunkBytes);
  pending_.clear();
  return out;
}

}  // namespace kx
