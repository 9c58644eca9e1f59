/*
 * Runs the medium command-line tool. It passes the arguments after the program name, a table path
 * beside the executable, and the standard output and error streams.
 */
#include <QCoreApplication>
#include <QTextStream>

#include <cstdio>

#include "packaging/MediumCli.h"
#include "packaging/MediumInfo.h"
#include "platform/Platform.h"

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  QTextStream out(stdout);
  QTextStream err(stderr);
  const QString table = kx::xorKeyFilePath(kx::folderOf(kx::runningExecutable()) + QStringLiteral("ConvertConfig"));
  return kx::runMediumCommand(app.arguments().mid(1), table, out, err);
}
