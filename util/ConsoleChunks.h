#pragma once

#include <QByteArray>
#include <QByteArrayList>

namespace kx {

// Cuts a tool's console output into chunks of at most 1024 bytes that end at a line end where
// one is at hand, so a progress value is seldom cut in two; a partial last line waits for its
// end until the tool has ended.
class ConsoleChunker {
 public:
  static constexpr qsizetype kChunkBytes = 1024;
  // The chunks that are complete with these bytes added.
  QByteArrayList feed(const QByteArray& bytes);
  // The tool ended: whatever is left, in chunks of at most 1024 bytes.
  QByteArrayList flush();

 private:
  QByteArray pending_;
};

}  // namespace kx
