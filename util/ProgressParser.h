#pragma once

#include <QString>
#include <cstdint>

namespace kx {

// FFmpeg's duration and position as clock digits without separators (00:01:23.45 -> 12345).
struct DurationAndTime {
  int32_t iDuration = 0;
  int32_t iTime = 0;
};

// Line ends of one console chunk cut at CR, LF or CR LF and joined again with CR LF after
// every line.
QString normaliseLineEnds(const QString& chunk);

// Reads the first "duration" (any case) and the first "time" (this case) of a normalised
// chunk; a value that cannot be read leaves the old one.
void GetDurationAndTime(const QString& chunk, DurationAndTime& state);

// The bar position (rounded) and the label ("48%") for the current values.
int progressPosition(const DurationAndTime& s);
QString progressLabel(const DurationAndTime& s);

}  // namespace kx
