// The part of the process table that both flavours share.
#include "platform/ProcessTable.h"

namespace kx {

bool sameExecutableName(const QString& a, const QString& b) {
  auto base = [](QString s) {
    if (s.endsWith(QLatin1String(".exe"), Qt::CaseInsensitive)) s.chop(4);
    // Only the letters A to Z fold: other letters must match as written.
    for (QChar& c : s)
      if (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) c = QChar(c.unicode() + 32);
    return s;
  };
  return base(a) == base(b);
}

}  // namespace kx
