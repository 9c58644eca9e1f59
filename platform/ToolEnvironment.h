#pragma once

#include <QByteArrayList>
#include <QProcessEnvironment>
#include <vector>

namespace kx {

// The variables that the portable folder's starter (dist/portable/start.c) sets for the
// programs of the folder. They are meant for the folder's own libraries; a program of the
// machine that Korvex or the launcher starts must not see them. (The folder's library path is
// no variable at all: the folder's loader takes it as an argument.)
const QByteArrayList& portableStartVariables();

// A tool's environment: `environment`, NAME=value entries as the system holds them, without
// the portable start's variables. Every other entry stays as it is, bytes and order.
QByteArrayList toolEnvironment(const QByteArrayList& environment);

// This process's environment as a started tool gets it, for QProcess.
QProcessEnvironment toolProcessEnvironment();

// The same as the NULL-ended NAME=value array that posix_spawn takes; valid while this lives.
class ToolEnvironmentBlock {
 public:
  ToolEnvironmentBlock();
  ToolEnvironmentBlock(const ToolEnvironmentBlock&) = delete;
  ToolEnvironmentBlock& operator=(const ToolEnvironmentBlock&) = delete;
  char** data() { return pointers_.data(); }

 private:
  QByteArrayList entries_;
  std::vector<char*> pointers_;
};

}  // namespace kx
