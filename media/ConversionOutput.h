#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include "run/FailureReason.h"

namespace kx {

// What Korvex can know from a conversion's argument list about what FFmpeg writes.
enum class OutputKind {
  // The last argument, made from the template's "%2" part: the one file FFmpeg writes.
  File,
  // That argument numbers its files ("%d", "%03d"): an image sequence.
  Sequence,
  // No "%2", or another argument after it: only FFmpeg's exit code tells how it went.
  Unknown,
};

struct ConversionOutput {
  OutputKind kind = OutputKind::Unknown;
  // The output's position in the argument list; -1 for Unknown.
  qsizetype argument = -1;
  // The file (File) or the numbered name (Sequence) exactly as FFmpeg gets it; empty for Unknown.
  QString path;
};

// The tool's arguments for one file and what they say about its output.
struct ConversionCall {
  QStringList arguments;
  ConversionOutput output;
};

// Builds the arguments as conversionArguments does and finds the output among them.
ConversionCall conversionCall(const QString& parameterTemplate, const QString& source, const QString& base);

// FFmpeg's reading of a numbered name: the texts between the numbers ("%%" stands for
// "%") and each number's least width. FFmpeg gives every number of one name the same
// value.
struct FramePattern {
  QStringList texts;  // one more than widths
  QList<int> widths;
};
// False when FFmpeg could not number the name: no "%d" or "%0Nd" in it, or a "%" before
// anything else.
bool parseFramePattern(const QString& name, FramePattern* pattern);

// The files that exist under a numbered name, each as "path|size|modification time", so
// two readings taken before and after a run tell which files the run wrote.
QStringList sequenceStamps(const QString& numberedName);

// The outcome of one conversion; for a failure, why.
struct ConversionVerdict {
  bool ok = false;
  Failure failure;
};

// Judges a conversion once FFmpeg has ended. Every output needs exit code 0 and no write
// error on the console (the echoed texts, the file paths, are never read as errors); a
// File also needs `written` (where FFmpeg wrote it) to hold data, and a Sequence at least
// one file of its numbered name that the run wrote: one missing from stampsBefore, or
// changed since.
ConversionVerdict judgeConversion(const ConversionOutput& output, int exitCode, const QString& console,
                                  const QStringList& echoedTexts, const QString& written,
                                  const QStringList& stampsBefore);

// A file step's failure as the user reads it: the path, then the reason on its own line.
QString fileFailure(const QString& path, const QString& reason);

}  // namespace kx
