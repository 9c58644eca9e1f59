#pragma once

#include <QString>
#include <QStringList>

namespace kx {

// A tool on the medium: "Scramble.exe" (letter case ignored) anywhere on the drive, else
// the name without ".exe"; the first hit, or empty.
QString findMediumTool(const QString& driveRoot, const QString& exeName);

// How a tool file is started: a Linux program (ELF header or "#!") directly; a Windows
// program ("MZ") through wine when wine is installed; anything else cannot be started.
struct ToolInvocation {
  bool startable = false;
  QString program;
  QStringList arguments;  // put before the tool's own arguments
};
// winePath: the wine executable, or empty when wine is not installed.
ToolInvocation toolInvocation(const QString& toolPath, const QString& winePath);
// The same with wine looked up on the PATH.
ToolInvocation toolInvocation(const QString& toolPath);

}  // namespace kx
