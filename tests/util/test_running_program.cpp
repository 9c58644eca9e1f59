#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include "platform/Platform.h"
#include "support/TestSupport.h"

namespace {

// The system's dynamic loader, which the portable folder's starter runs as a program with the
// real program as its argument (the folder has its own copy of it).
QString systemLoader() {
  const QString loader = QStringLiteral("/lib64/ld-linux-x86-64.so.2");
  return QFileInfo::exists(loader) ? loader : QString();
}

// Runs `program` as the portable starter does: through the loader, with argv[0] the starter's
// path; in `workDir`. Its exit code (-1 when it had to be ended), output in *out.
int runThroughLoader(const QString& starterPath, const QString& program, const QStringList& args,
                     const QString& workDir, QString* out) {
  QProcess p;
  p.setWorkingDirectory(workDir);
  p.setProcessChannelMode(QProcess::MergedChannels);
  p.setStandardInputFile(QProcess::nullDevice());
  p.start(systemLoader(), QStringList{QStringLiteral("--argv0"), starterPath, program} + args);
  const bool ended = p.waitForFinished(30000);
  if (!ended) {
    p.kill();
    p.waitForFinished();
  }
  if (out) *out = QString::fromUtf8(p.readAll());
  return ended && p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}

// A key table of 36 values other than the shipped one.
QByteArray otherKeyTable() {
  QByteArray table;
  for (int i = 0; i < 36; ++i) table += QByteArray::number((i * 37 + 11) % 256) + ' ';
  return table + '\n';
}

}  // namespace

// Started directly, the program is its own file.
TEST(RunningProgram, IsTheProcessesOwnFileWhenStartedDirectly) {
  EXPECT_EQ(kx::runningExecutable(), QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath());
}

// Through the folder's loader, the medium tool takes its key table from ConvertConfig beside the
// starter: a medium written with that table reads back.
TEST(RunningProgram, MediumToolFindsItsConfigurationBesideTheStarter) {
  if (systemLoader().isEmpty()) GTEST_SKIP() << "no /lib64/ld-linux-x86-64.so.2";
  kxt::ProgramFolder folder(false);
  const QString starter = folder.programDir() + QStringLiteral("korvex-medium");
  kxt::writeFile(starter, "starter");
  folder.writeConfig(QStringLiteral("XorKey1.txt"), otherKeyTable());
  const QString medium = folder.path(QStringLiteral("stick/"));
  QDir().mkpath(medium);
  QString out;
  ASSERT_EQ(kxt::runMediumTool({QStringLiteral("write"),       medium,
                                QStringLiteral("--vid"),       QStringLiteral("1A2B"),
                                QStringLiteral("--pid"),       QStringLiteral("3C4D"),
                                QStringLiteral("--serial"),    QStringLiteral("S0042"),
                                QStringLiteral("--key"),       QStringLiteral("KEY"),
                                QStringLiteral("--admin-pwd"), QStringLiteral("A"),
                                QStringLiteral("--user-pwd"),  QStringLiteral("U"),
                                QStringLiteral("--user-day"),  QStringLiteral("30"),
                                QStringLiteral("--user-time"), QStringLiteral("12"),
                                QStringLiteral("--folder"),    QStringLiteral("Content"),
                                QStringLiteral("--table"),     folder.configDir() + QStringLiteral("XorKey1.txt")},
                               &out),
            0)
      << qPrintable(out);

  EXPECT_EQ(runThroughLoader(starter, QStringLiteral(KORVEX_MEDIUM_TOOL), {QStringLiteral("show"), medium},
                             folder.root(), &out),
            0)
      << qPrintable(out);
  EXPECT_TRUE(out.contains(QStringLiteral("S0042"))) << qPrintable(out);
  EXPECT_TRUE(out.contains(QStringLiteral("Content"))) << qPrintable(out);
}

// Through the folder's loader, the launcher's own name (its section in .cfg/setting.cfg) is the
// starter's name, not the loader's.
TEST(RunningProgram, LauncherTakesItsOwnNameFromTheStarter) {
  if (systemLoader().isEmpty()) GTEST_SKIP() << "no /lib64/ld-linux-x86-64.so.2";
  kxt::ProgramFolder folder(false);
  const QString name = QStringLiteral("kvx-starter-") + QString::number(QCoreApplication::applicationPid());
  const QString starter = folder.programDir() + name;
  kxt::writeFile(starter, "starter");
  const QString marker = folder.path(QStringLiteral("opened"));
  const QString tool = folder.path(QStringLiteral("tool"));
  kxt::writeFile(tool, "#!/bin/sh\necho opened > '" + QFile::encodeName(marker) + "'\n");
  QFile::setPermissions(tool, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
  const QString work = folder.path(QStringLiteral("work/"));
  kxt::writeFile(work + QStringLiteral(".cfg/setting.cfg"),
                 "[" + name.toUtf8() + "]\r\nFile=" + QFile::encodeName(tool) + "\r\n");

  QString out;
  EXPECT_EQ(runThroughLoader(starter, QStringLiteral(KORVEX_LAUNCHER), {}, work, &out), 0) << qPrintable(out);
  EXPECT_TRUE(kxt::waitUntil([&] { return kxt::readAll(marker) == "opened\n"; }, 10000));
}
