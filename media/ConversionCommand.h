#pragma once

#include <QString>
#include <QStringList>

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

// The target file: the command line from the last occurrence of the output base on,
// without double quotes (the whole line when the base does not occur).
QString targetFile(const QString& commandLine, const QString& base);

// The tool's arguments: the template split first with the Windows rules, then "%1" and
// "%2" replaced inside each argument, so no file name can add or split arguments.
QStringList conversionArguments(const QString& parameterTemplate, const QString& source, const QString& base);

// The FFmpeg executable: the catalogue's name looked up without ".exe" and without letter
// case in ffmpegDir, else its lower-case form on the PATH. Empty when neither exists.
QString findConversionTool(const QString& ffmpegDir, const QString& appExe);

// "Size : N MB" with the size in MiB rounded to a whole number.
QString sizeLabel(qint64 bytes);

}  // namespace kx
