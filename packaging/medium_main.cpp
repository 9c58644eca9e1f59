#include <QCoreApplication>
#include <QTextStream>

#include <cstdio>

#include "packaging/MediumCli.h"
#include "packaging/MediumInfo.h"

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  QTextStream out(stdout);
  QTextStream err(stderr);
  const QString table = kx::xorKeyFilePath(QCoreApplication::applicationDirPath() + QStringLiteral("/ConvertConfig"));
  return kx::runMediumCommand(app.arguments().mid(1), table, out, err);
}
