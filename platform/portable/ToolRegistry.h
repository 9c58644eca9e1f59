#pragma once

#include <QtGlobal>

class QProcess;

namespace kx {

// The tools that prepareToolProcess prepared and that still exist: Qt ends a process through
// its QProcess object only, so the portable flavour keeps them.
void registerTool(QProcess& process);
QProcess* registeredTool(qint64 processId);

}  // namespace kx
