#pragma once

#include <QFile>
#include <QProcessEnvironment>
#include <QString>

#include <unistd.h>

#include "support/TestSupport.h"

namespace kxt {

// The real korvex-cli in a temporary program folder, as installed beside its ConvertConfig (a
// hard link where the file system allows it); its path.
inline QString placeCli(const ProgramFolder& folder) {
  const QString program = folder.programDir() + QStringLiteral("korvex-cli");
  if (::link(KORVEX_CLI, QFile::encodeName(program).constData()) != 0) QFile::copy(QStringLiteral(KORVEX_CLI), program);
  return program;
}

// What korvex-cli runs with: no display at all, and a home and settings folder inside the
// temporary folder, so nothing it writes leaves it.
inline QProcessEnvironment cliEnvironment(const ProgramFolder& folder, const QString& home) {
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) env.remove(QLatin1String(name));
  env.insert(QStringLiteral("HOME"), home);
  env.insert(QStringLiteral("XDG_CONFIG_HOME"), folder.root() + QStringLiteral("config"));
  env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
  return env;
}

}  // namespace kxt
