/*
 * Finds a tool file on a medium and decides how it can be launched by reading its first bytes.
 */
#include "packaging/MediumTool.h"

#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include "util/FileUtils.h"

namespace kx {

QString findMediumTool(const QString& driveRoot, const QString& exeName) {
  if (driveRoot.isEmpty()) return {};
  QStringList hits = SearchFile(exeName, driveRoot, true, true);
  if (hits.isEmpty() && exeName.endsWith(QLatin1String(".exe"), Qt::CaseInsensitive))
    hits = SearchFile(exeName.chopped(4), driveRoot, true, true);
  return hits.value(0);
}

ToolInvocation toolInvocation(const QString& toolPath, const QString& winePath) {
  QFile f(toolPath);
  if (!f.open(QIODevice::ReadOnly)) return {};
  const QByteArray head = f.read(4);
  const QString absolute = QFileInfo(toolPath).absoluteFilePath();
  if (head.startsWith("\x7f"
                      "ELF") ||
      head.startsWith("#!"))
    return {true, absolute, {}};
  // A Windows program runs as wine with the tool's absolute path as its first argument; without
  // wine it is not startable.
  if (head.startsWith("MZ") && !winePath.isEmpty()) return {true, winePath, {absolute}};
  return {};
}

ToolInvocation toolInvocation(const QString& toolPath) {
  return toolInvocation(toolPath, QStandardPaths::findExecutable(QStringLiteral("wine")));
}

}  // namespace kx
