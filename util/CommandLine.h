#pragma once

#include <QString>
#include <QStringList>

namespace kx {

// Splits a command line with the Windows rules: blanks and tabs separate arguments,
// "..." groups, "" inside quotes is a quote, 2n backslashes before a quote give n and
// the quote groups, 2n+1 give n and a literal quote, other backslashes are literal.
// With firstIsProgram, the first argument takes no escapes (it ends at its closing quote,
// or at the first blank when unquoted).
QStringList splitCommandLine(const QString& line, bool firstIsProgram);

// Replaces "%1" and "%2" in one pass, so text brought in by a substitution is never
// substituted again.
QString substitutePercentArgs(const QString& arg, const QString& p1, const QString& p2);

}  // namespace kx
