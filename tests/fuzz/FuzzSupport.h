#pragma once

// Helpers shared by the libFuzzer targets of this folder.

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace kxf {

// A file that holds the current input, for readers that take a path. One file per process
// in a folder of its own under the temporary folder, rewritten for every input and removed
// at a normal exit.
QString inputFile(const uint8_t* data, size_t size);
// The per-process folder of inputFile, for targets that need further files (e.g. a writer's).
QString workFolder();

// The input cut at its first count - 1 NUL bytes into count parts; missing parts are null
// (so a plain text file, such as a shipped configuration file, is a whole first part).
QList<QByteArray> parts(const uint8_t* data, size_t size, int count);

// A broken property is a finding: print what was expected and stop like a crash, so that
// libFuzzer keeps the input.
[[noreturn]] void fail(const char* what, const QString& expected, const QString& got);

}  // namespace kxf

#define KXF_CHECK(cond, expected, got)                \
  do {                                                \
    if (!(cond)) kxf::fail(#cond, (expected), (got)); \
  } while (0)
