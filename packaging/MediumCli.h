#pragma once

#include <QString>
#include <QStringList>

class QTextStream;

namespace kx {

// korvex-medium: prepares and checks the information file of a playback medium.
//   show DIR [--table FILE]
//   write DIR --vid HEX --pid HEX --serial S --key K --admin-pwd P --user-pwd P --user-day D
//         --user-time T [--folder F] [--save S] [--admin-mail M] [--user-mail M] [--help-url U]
//         [--table FILE]
// The table defaults to defaultTable (ConvertConfig/XorKey1.txt beside the program).
// Returns the process exit code: 0 done, 1 failed, 2 wrong usage.
int runMediumCommand(const QStringList& args, const QString& defaultTable, QTextStream& out, QTextStream& err);

}  // namespace kx
