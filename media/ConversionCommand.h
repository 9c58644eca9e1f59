#pragma once

#include <QString>
#include <QStringList>

#include "run/FailureReason.h"

namespace kx {

// The file name without every occurrence of its extension text (letter case must match):
// a.mp4.b.mp4 -> a.b.
QString bareName(const QString& fileName);

// The output folder for one file: the source's folder, or the user's folder, or
// driveRoot + "MyContent" when that is blank.
QString outputFolder(const QString& sourcePath, bool sameAsSource, const QString& userPath, const QString& driveRoot);

// Output folder + "/" + bare name, doubled separators collapsed. No extension.
QString outputBase(const QString& folder, const QString& bare);

// The command-line text: the quoted executable, a blank, the template with every "%1"
// replaced by the source and then every "%2" by the output base.
QString commandLineText(const QString& exePath, const QString& parameterTemplate, const QString& source,
                        const QString& base);

// The tool's arguments: the template split first with the Windows rules, then "%1" and
// "%2" replaced inside each argument, so no file name can add or split arguments.
QStringList conversionArguments(const QString& parameterTemplate, const QString& source, const QString& base);

// The load of one second of a source with a picture of width × height for a conversion by the
// template: its megapixels where the output has a picture to make, 0 where it is sound only (an
// output of a sound type, or "-vn") or the source has no picture. How much heavier a second of a
// big picture is than one of a small one, for the time left.
double pictureLoad(const QString& parameterTemplate, int width, int height);

// The FFmpeg executable: the catalogue's name looked up without ".exe" and without letter
// case in ffmpegDir, then with "-linux.exe" in its place (the portable folder's starter on a
// FAT32 stick, where only such names can be started), else its lower-case form on the PATH.
// Empty when none exists.
QString findConversionTool(const QString& ffmpegDir, const QString& appExe);

// The name FFmpeg writes to while it works: beside the target, with ".korvex-part" before
// the extension, so the output format is still chosen by the same extension and a file
// that a failure or a kill leaves behind never passes for a finished one:
// /out/clip.mp4 -> /out/clip.korvex-part.mp4.
QString partialOutputPath(const QString& target);

// True when FFmpeg's console output says that writing the output failed (a full disk, a
// quota, an input/output error); FFmpeg may still exit with 0 then. The texts in
// ignoredTexts (the file paths FFmpeg echoes) are taken out first, so a file name cannot
// pass for an error.
bool consoleReportsWriteError(const QString& console, const QStringList& ignoredTexts);

// The first line of FFmpeg's console output that reports a failed write, as the user
// reads it: the ignored texts in it shown with their control characters visible. Empty
// when no line does.
QString consoleWriteErrorLine(const QString& console, const QStringList& ignoredTexts);

// Why FFmpeg failed, from its console output: the decisive line (shown as above; progress,
// stream details and generic trailers such as "Conversion failed!" passed over) and its cause.
// A line that reports a failed write is decisive whenever there is one, shown without FFmpeg's
// guess at codec parameters that a failed write makes it add.
// echoedTexts[0] is the source. The line is empty when FFmpeg printed nothing telling.
Failure ffmpegFailure(const QString& console, const QStringList& echoedTexts);

// For a conversion that went well, whether its source ended before its end: FFmpeg's warning
// that the file is cut off ("partial file"), or a furthest reported position well short of the
// length (hundredths of a second) the source declares, unless the arguments limit the time or
// the frames themselves. The line that shows it, FFmpeg's own (shown as above) or the seconds
// converted of the seconds declared; empty when the source was read to its end.
QString sourceEndedEarlyLine(const QString& console, const QStringList& echoedTexts, const QStringList& arguments,
                             int declaredLength);

// A conversion's output counts when it exists and is not empty.
bool outputIsComplete(const QString& path);

// Puts the finished partial output in the target's place in one step, replacing a target
// that exists; false with the system's reason when it could not.
bool promotePartialOutput(const QString& partial, const QString& target, QString* error);

// "Size : N MB" with the size in MiB rounded to a whole number.
// `words` puts the number in the user's words ("%1" the MB); blank for the built-in ones.
QString sizeLabel(qint64 bytes, const QString& words = QString());

}  // namespace kx
