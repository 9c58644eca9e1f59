#pragma once

#include <QString>
#include <cstdint>

namespace kx {

// FFmpeg's duration and position in hundredths of a second (00:01:23.45 -> 8345).
struct DurationAndTime {
  int32_t iDuration = 0;
  int32_t iTime = 0;
};

// Line ends of one console chunk cut at CR, LF or CR LF and joined again with CR LF after
// every line.
QString normaliseLineEnds(const QString& chunk);

// Reads the first "duration" (any case) and the first "time" (this case) of a normalised
// chunk, each a clock reading [-]H:MM:SS.ff; a value that cannot be read leaves the old one.
void GetDurationAndTime(const QString& chunk, DurationAndTime& state);

// The last speed FFmpeg reports in a chunk ("speed=1.5x", "speed=N/A"), as media seconds per
// second; `previous` when the chunk holds none that can be read.
double GetSpeed(const QString& chunk, double previous);

// The part of the file done, 0 to 1 (0 until the duration is known).
double progressFraction(const DurationAndTime& s);
// The bar position (rounded) and the label ("48%") for the current values, within 0 to 100.
int progressPosition(const DurationAndTime& s);
QString progressLabel(const DurationAndTime& s);

// What the bar and the label show of one file: within 0 to 100 %, and never going back while
// the file converts (a first position before the start, a last one past the end).
class FileProgress {
 public:
  // Takes the values read so far; true when what is shown changed.
  bool take(const DurationAndTime& s);
  double fraction() const { return fraction_; }
  int position() const;
  QString label() const;

 private:
  double fraction_ = 0;
  bool shown_ = false;
};

}  // namespace kx
