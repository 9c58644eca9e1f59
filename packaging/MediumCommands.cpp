/*
 * Starts the two tools kept on the playback medium without waiting for them, and turns an ejection
 * outcome into a message. Each start looks the tool up on the drive with findMediumTool, asks
 * toolInvocation how it can be launched, and hands that to runHiddenDetached. The message texts
 * come from the TGlobalInfo held by reference.
 */
#include "packaging/MediumCommands.h"

#include <QFileInfo>

#include "config/GlobalInfo.h"
#include "packaging/MediumTool.h"
#include "platform/DiskService.h"
#include "util/ProcessRunner.h"
#include "util/TextRules.h"

namespace kx {

PackagingToolOpening MediumCommands::openPackagingTool(const QString& drive) const {
  PackagingToolOpening o;
  if (!drive.isEmpty()) o.toolPath = findMediumTool(drive, QStringLiteral("Scramble.exe"));
  // An empty drive leaves toolPath empty, so having no medium and having no tool file on disk both
  // give Msg01.
  if (o.toolPath.isEmpty() || !QFileInfo::exists(o.toolPath)) {
    o.message = texts_.GetKorvex_Msg01();
    return o;
  }
  const ToolInvocation tool = toolInvocation(o.toolPath);
  if (!tool.startable || !runHiddenDetached(tool.program, tool.arguments))
    o.message = o.toolPath + QStringLiteral("\r\nThis program cannot be started.");
  return o;
}

MediumLeaving MediumCommands::leave(const QString& drive) const {
  const QString tool = drive.isEmpty() ? QString() : findMediumTool(drive, QStringLiteral("Dismara.exe"));
  if (!tool.isEmpty() && QFileInfo::exists(tool)) {
    const ToolInvocation inv = toolInvocation(tool);
    if (inv.startable) runHiddenDetached(inv.program, inv.arguments);
    return MediumLeaving::Close;
  }
  return drive.isEmpty() ? MediumLeaving::Close : MediumLeaving::EjectDrive;
}

QString MediumCommands::ejectionMessage(const MediumEjection& ejection) const {
  if (ejection.outcome != MediumEjection::Outcome::Failed) return {};
  QString text = texts_.GetCV_Msg_EjectFailed();
  // A blank or whitespace-only language text falls back to the built-in sentence, so the service's
  // reason is still shown through %1.
  if (trimText(text).isEmpty()) text = QStringLiteral("The USB memory could not be ejected: %1");
  return text.arg(ejection.reason);
}

}  // namespace kx
