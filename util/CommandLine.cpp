/*
 * Splits a command line into arguments by the Windows quoting rules and fills %1 and %2 into an
 * argument template. splitCommandLine walks the text once with a single index. It may first read a
 * program name without escapes, then reads each argument with the backslash and quote rules.
 * substitutePercentArgs copies the text while replacing, never rescanning what it inserted.
 */
#include "util/CommandLine.h"

namespace kx {

namespace {
bool isBlank(QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\t'); }
}  // namespace

QStringList splitCommandLine(const QString& line, bool firstIsProgram) {
  QStringList args;
  const qsizetype n = line.size();
  qsizetype i = 0;
  // Reads the quoted part up to its closing quote, then joins any non-blank text after it, so "a
  // b"c gives "a bc". With no backslash handling, C:\tools\x\" keeps its backslash and quote.
  if (firstIsProgram) {
    while (i < n && isBlank(line.at(i))) ++i;
    if (i < n) {
      QString prog;
      if (line.at(i) == QLatin1Char('"')) {
        ++i;
        while (i < n && line.at(i) != QLatin1Char('"')) prog += line.at(i++);
        if (i < n) ++i;
      }
      while (i < n && !isBlank(line.at(i))) prog += line.at(i++);
      args << prog;
    }
  }
  // Each pass skips blanks and reads one argument. A lone "" still adds an empty argument, because
  // the argument is appended after the inner loop ends.
  while (true) {
    while (i < n && isBlank(line.at(i))) ++i;
    if (i >= n) break;
    QString arg;
    bool quoted = false;
    while (i < n) {
      const QChar c = line.at(i);
      if (c == QLatin1Char('\\')) {
        qsizetype count = 0;
        while (i < n && line.at(i) == QLatin1Char('\\')) ++count, ++i;
        if (i < n && line.at(i) == QLatin1Char('"')) {
          arg += QString(count / 2, QLatin1Char('\\'));
          if (count % 2) {
            arg += QLatin1Char('"');
            ++i;
          }
        } else {
          arg += QString(count, QLatin1Char('\\'));
        }
        continue;
      }
      if (c == QLatin1Char('"')) {
        // Inside quotes, a doubled quote is one literal quote and the quoted run continues.
        if (quoted && i + 1 < n && line.at(i + 1) == QLatin1Char('"')) {
          arg += QLatin1Char('"');
          i += 2;
          continue;
        }
        quoted = !quoted;
        ++i;
        continue;
      }
      if (!quoted && isBlank(c)) break;
      arg += c;
      ++i;
    }
    args << arg;
  }
  return args;
}

QString substitutePercentArgs(const QString& arg, const QString& p1, const QString& p2) {
  QString out;
  const qsizetype n = arg.size();
  for (qsizetype i = 0; i < n; ++i) {
    // A "%" at the end, or before any character but 1 or 2, is copied as it is. ++i skips the
    // digit, so inserted text is never scanned.
    if (arg.at(i) == QLatin1Char('%') && i + 1 < n) {
      const QChar d = arg.at(i + 1);
      if (d == QLatin1Char('1') || d == QLatin1Char('2')) {
        out += d == QLatin1Char('1') ? p1 : p2;
        ++i;
        continue;
      }
    }
    out += arg.at(i);
  }
  return out;
}

}  // namespace kx
