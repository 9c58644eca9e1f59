/*
 * Implements the shared test support. ProgramFolder builds a temporary tree with
 * prog/ConvertConfig and drive/, and removes it with nftw. TestPlatform points every platform path
 * into that tree and registers drives by writing a mountinfo table and sysfs entries under it.
 * Free helpers run external programs (korvex-medium, ffmpeg, recording shell scripts,
 * kx::ToolProcess), draw PDFs, read and write files, and wait by pumping the event loop. BindMount
 * makes bind mounts inside a private mount namespace that is set up once per process.
 */
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
#include <QThread>

#include <fcntl.h>
#include <ftw.h>
#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace kxt {

namespace {
// Recurses into subfolders and takes hidden entries. QFile::copy does not overwrite, so a file
// already at the target is left unchanged. isDir follows symlinks, so a link to a folder is copied
// as a whole tree.
void copyTree(const QString& from, const QString& to) {
  QDir().mkpath(to);
  for (const QFileInfo& e : QDir(from).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden)) {
    if (e.isDir())
      copyTree(e.absoluteFilePath(), to + QLatin1Char('/') + e.fileName());
    else
      QFile::copy(e.absoluteFilePath(), to + QLatin1Char('/') + e.fileName());
  }
}
}  // namespace

// Removed with the system's own calls: names that are not valid text are out of Qt's reach.
ProgramFolder::~ProgramFolder() {
  ::nftw(
      QFile::encodeName(dir_.path()).constData(),
      [](const char* path, const struct stat*, int, struct FTW*) {
        ::remove(path);  // what cannot be removed stays; the walk goes on
        // A nonzero return would stop nftw. FTW_DEPTH visits children before their folder, so each
        // folder is already empty when it is removed. FTW_PHYS removes links themselves, never
        // their targets.
        return 0;
      },
      16, FTW_DEPTH | FTW_PHYS);
}

// mkpath of configDir also creates prog/. Without withShippedConfig, ConvertConfig stays empty.
ProgramFolder::ProgramFolder(bool withShippedConfig) {
  QDir().mkpath(configDir());
  QDir().mkpath(driveRoot());
  if (withShippedConfig) copyTree(QStringLiteral(KORVEX_SOURCE_DIR "/ConvertConfig"), configDir());
}

// Only the parent folders are made, never the file. For "a/b/c.txt", root()/a/b is created.
QString ProgramFolder::path(const QString& relative) const {
  const QString p = root() + relative;
  QDir().mkpath(QFileInfo(p).absolutePath());
  return p;
}

// Goes through writeFile, so an existing file is truncated and any write error is ignored.
void ProgramFolder::writeConfig(const QString& name, const QByteArray& bytes) const {
  writeFile(configDir() + name, bytes);
}

void ProgramFolder::removeConfig(const QString& name) const { QFile::remove(configDir() + name); }

// userConfigDir_ is only named here, not created, so a test sees it missing until the code under
// test makes it.
TestPlatform::TestPlatform(const ProgramFolder& folder, QString lang)
    : language(std::move(lang)),
      home(folder.root() + QStringLiteral("home")),
      showSocket(folder.root() + QStringLiteral("korvex.show")),
      programDir_(folder.programDir()),
      driveRoot_(folder.driveRoot()),
      root_(folder.root()),
      userConfigDir_(folder.root() + QStringLiteral("config/korvex/")) {
  QDir().mkpath(home);
#ifdef KORVEX_HELP_MODULE
  helpModule = QStringLiteral(KORVEX_HELP_MODULE);
#endif
  // The mountinfo file is created on the first addDrive. dev/block exists from the start, so sysfs
  // lookups find the folder even with no drives.
  scanRoots.mountInfoPath = root_ + QStringLiteral("fake/mountinfo");
  scanRoots.sysfsRoot = root_ + QStringLiteral("fake/sys");
  QDir().mkpath(scanRoots.sysfsRoot + QStringLiteral("/dev/block"));
}

// Worked example for the first removable call. drives_ becomes 1, the disk is "sdb" ('a' + 1), and
// the device is "8:17" (1*16+1). The mount id is 101. The link sysfs/dev/block/8:17 points to
// ../../devices/pci0000:00/0000:00:14.0/usb1/1-1/host1/block/sdb/sdb1.
QString TestPlatform::addDrive(const QString& mountPoint, bool removable) {
  QDir().mkpath(mountPoint);
  ++drives_;
  const QString disk = QStringLiteral("sd") + QChar(char16_t(u'a' + drives_));
  const QString bus = removable ? QStringLiteral("devices/pci0000:00/0000:00:14.0/usb1/1-%1/host%1").arg(drives_)
                                : QStringLiteral("devices/pci0000:00/ata%1/host%1").arg(drives_);
  const QString diskDir = scanRoots.sysfsRoot + QLatin1Char('/') + bus + QStringLiteral("/block/") + disk;
  writeFile(diskDir + QStringLiteral("/removable"), removable ? "1\n" : "0\n");
  writeFile(diskDir + QLatin1Char('/') + disk + QStringLiteral("1/partition"), "1\n");
  const QString device = QStringLiteral("8:%1").arg(drives_ * 16 + 1);
  QFile::link(
      QStringLiteral("../../") + bus + QStringLiteral("/block/") + disk + QLatin1Char('/') + disk + QLatin1Char('1'),
      scanRoots.sysfsRoot + QStringLiteral("/dev/block/") + device);
  QString escaped = QDir::cleanPath(mountPoint);
  // Backslashes are escaped before spaces. Otherwise the backslash of each "\040" would itself
  // become "\134".
  escaped.replace(QLatin1Char('\\'), QStringLiteral("\\134")).replace(QLatin1Char(' '), QStringLiteral("\\040"));
  QFile table(scanRoots.mountInfoPath);
  QDir().mkpath(QFileInfo(table).absolutePath());
  // The first arg fills both %1 with the mount id. The multi-argument arg then fills %2 to %4 in
  // one pass, so a '%' inside the mount point is not read as a placeholder.
  if (table.open(QIODevice::Append))
    table.write(QStringLiteral("%1 1 %2 / %3 rw,nosuid shared:%1 - vfat /dev/%4 rw\n")
                    .arg(100 + drives_)
                    .arg(device, escaped, disk + QLatin1Char('1'))
                    .toUtf8());
  return QDir::cleanPath(mountPoint) + QLatin1Char('/');
}

// Standard input is the null device, so a tool that prompts reads end of file instead of hanging.
// The result is -1 on a 60 s timeout or a crash. In that case *out is left untouched; otherwise it
// holds all of stdout followed by all of stderr.
int runMediumTool(const QStringList& args, QString* out) {
  QProcess p;
  p.setStandardInputFile(QProcess::nullDevice());
  p.start(QStringLiteral(KORVEX_MEDIUM_TOOL), args);
  if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit) return -1;
  if (out) *out = QString::fromUtf8(p.readAllStandardOutput() + p.readAllStandardError());
  return p.exitCode();
}

void writeTestMedium(const QString& stick, const QString& table, const QStringList& extra) {
  QStringList args{QStringLiteral("write"),       stick,
                   QStringLiteral("--vid"),       QStringLiteral("1A2B"),
                   QStringLiteral("--pid"),       QStringLiteral("3C4D"),
                   QStringLiteral("--serial"),    QStringLiteral("S&0042"),
                   QStringLiteral("--key"),       QStringLiteral("k3y"),
                   QStringLiteral("--admin-pwd"), QStringLiteral("ap"),
                   QStringLiteral("--user-pwd"),  QStringLiteral("up"),
                   QStringLiteral("--user-day"),  QStringLiteral("30"),
                   QStringLiteral("--user-time"), QStringLiteral("12"),
                   QStringLiteral("--folder"),    QStringLiteral(" Content ")};
  // extra is placed before --table, so the table path is always the last argument.
  args << extra << QStringLiteral("--table") << table;
  QString out;
  // A fatal gtest failure here returns only from this function; the caller goes on unless it
  // checks HasFatalFailure.
  ASSERT_EQ(runMediumTool(args, &out), 0) << out.toStdString();
}

// n counts existing call- files, so calls are numbered 0, 1, 2 in order. Each one is written to a
// .tmp file first and then renamed into place. sed prints line n+1 of exit-codes; a missing file
// or line leaves code empty, and the script exits 1.
void writeRecordingTool(const QString& path, const QString& recordDir) {
  QDir().mkpath(recordDir);
  const QByteArray dir = QFile::encodeName(recordDir);
  writeFile(path,
            "#!/bin/sh\n"
            "dir='" +
                dir +
                "'\n"
                "n=$(ls \"$dir\" | grep -c '^call-')\n"
                "for a in \"$0\" \"$@\"; do printf '%s\\0' \"$a\"; done > \"$dir/call-$n.tmp\"\n"
                "mv \"$dir/call-$n.tmp\" \"$dir/call-$n\"\n"
                "code=$(sed -n \"$((n + 1))p\" \"$dir/exit-codes\" 2>/dev/null)\n"
                "exit ${code:-1}\n");
  // Execute bits are added for owner, group and others, so the script runs whatever user starts
  // it.
  QFile::setPermissions(
      path, QFile::permissions(path) | QFileDevice::ExeOwner | QFileDevice::ExeGroup | QFileDevice::ExeOther);
}

QList<QStringList> recordedCalls(const QString& recordDir) {
  QList<QStringList> calls;
  // Reading stops at the first missing number, so a gap hides every later call.
  for (int n = 0;; ++n) {
    const QString file = recordDir + QStringLiteral("/call-%1").arg(n);
    if (!QFileInfo::exists(file)) break;
    QByteArray bytes = readAll(file);
    // The script ends each argument with a NUL. Dropping the last one keeps split from adding an
    // empty final argument.
    if (bytes.endsWith('\0')) bytes.chop(1);
    QStringList argv;
    for (const QByteArray& a : bytes.split('\0')) argv << QFile::decodeName(a);
    calls << argv;
  }
  return calls;
}

// With seconds 1.5, the video input is "testsrc=size=160x120:rate=15:duration=1.5". -y overwrites
// path. With neither video nor audio there is no input, so ffmpeg fails and the result is false.
bool makeClip(const QString& path, double seconds, bool video, bool audio) {
  QStringList args{QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-y")};
  const QString d = QString::number(seconds);
  if (video)
    args << QStringLiteral("-f") << QStringLiteral("lavfi") << QStringLiteral("-i")
         << QStringLiteral("testsrc=size=160x120:rate=15:duration=") + d;
  if (audio)
    args << QStringLiteral("-f") << QStringLiteral("lavfi") << QStringLiteral("-i")
         << QStringLiteral("sine=frequency=440:duration=") + d;
  if (video) args << QStringLiteral("-pix_fmt") << QStringLiteral("yuv420p");
  args << path;
  QProcess p;
  p.setStandardInputFile(QProcess::nullDevice());
  p.start(QStringLiteral("ffmpeg"), args);
  return p.waitForFinished(60000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

bool makePdf(const QString& path, int pages, double widthPt, double heightPt) {
  QDir().mkpath(QFileInfo(path).absolutePath());
  QPdfWriter writer(path);
  writer.setPageSize(QPageSize(QSizeF(widthPt, heightPt), QPageSize::Point));
  writer.setPageMargins(QMarginsF(0, 0, 0, 0));
  // At 72 dpi one painter unit is one point, so the page-sized rectangle below fills each page.
  writer.setResolution(72);
  QPainter painter(&writer);
  if (!painter.isActive()) return false;
  for (int page = 1; page <= pages; ++page) {
    if (page > 1) writer.newPage();
    painter.drawText(QRectF(0, 0, widthPt, heightPt), Qt::AlignCenter, QString::number(page));
  }
  // end() reports whether the PDF was finished and written.
  return painter.end();
}

// An unreadable file and an empty file both give an empty array.
QByteArray readAll(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Parent folders are created first. Open and write failures are silently ignored.
void writeFile(const QString& path, const QByteArray& bytes) {
  QDir().mkpath(QFileInfo(path).absolutePath());
  QFile f(path);
  if (f.open(QIODevice::WriteOnly | QIODevice::Truncate)) f.write(bytes);
}

bool writeRawFile(const QByteArray& path, const QByteArray& bytes) {
  const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  // A single write call, so a short write counts as failure. The path bytes go to open unchanged.
  const bool ok = ::write(fd, bytes.constData(), size_t(bytes.size())) == bytes.size();
  // A failing close makes the result false even after a full write.
  return ::close(fd) == 0 && ok;
}

// There is no timeout: the loop runs until the tool's finished signal arrives.
ToolResult runTool(const QString& program, const QStringList& arguments, kx::ToolProcess::Capture capture) {
  ToolResult result;
  kx::ToolProcess tool;
  QEventLoop loop;
  bool ended = false;
  QObject::connect(&tool, &kx::ToolProcess::output, [&](const QByteArray& bytes) { result.output += bytes; });
  QObject::connect(&tool, &kx::ToolProcess::finished, [&](int code) {
    result.exitCode = code;
    ended = true;
    loop.quit();
  });
  tool.start(program, arguments, capture);
  // startError is read right after start, before the loop can run.
  result.startError = tool.startError();
  // The end is reported from the event loop, also for a tool that could not start.
  if (!ended) loop.exec();
  return result;
}

bool waitUntil(const std::function<bool()>& pred, int timeoutMs) {
  QElapsedTimer t;
  t.start();
  // The answer that ends the wait is the one returned: a state seen once may not hold at a
  // second look (a page that draws anew).
  for (;;) {
    // With timeoutMs 0 the predicate is still checked once before giving up.
    if (pred()) return true;
    if (t.elapsed() >= timeoutMs) return false;
    // Each turn handles events for up to 20 ms, then sleeps 5 ms. The time can therefore run over
    // timeoutMs by about one turn.
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    QThread::msleep(5);
  }
}

// With attempts 0, act never runs and the result is false. The worst case waits attempts * waitMs.
bool repeatUntil(const std::function<void()>& act, const std::function<bool()>& done, int waitMs, int attempts) {
  for (int i = 0; i < attempts; ++i) {
    act();
    if (waitUntil(done, waitMs)) return true;
  }
  return false;
}

// to_ is set only after a bind succeeded. MNT_DETACH lets the mount go even while it is busy.
BindMount::~BindMount() {
  if (!to_.isEmpty()) ::umount2(to_.constData(), MNT_DETACH);
}

bool BindMount::mount(const QString& from, const QString& to, QString* why, bool readOnly) {
  // One private namespace for the whole test process: its mounts never reach the machine.
  static const int privateNamespace = [] {
    // The static initializer runs once. A failure here is cached and reported on every later mount
    // call.
    if (::unshare(CLONE_NEWNS) != 0) return errno;
    // Recursive MS_PRIVATE keeps mounts made in this namespace from spreading to the host's shared
    // mounts.
    return ::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 ? 0 : errno;
  }();
  // why is dereferenced on every failure path, so callers must pass a non-null pointer.
  if (privateNamespace != 0) {
    *why = QString::fromLocal8Bit(std::strerror(privateNamespace));
    return false;
  }
  QDir().mkpath(to);
  const QByteArray target = QFile::encodeName(to);
  if (::mount(QFile::encodeName(from).constData(), target.constData(), nullptr, MS_BIND, nullptr) != 0) {
    *why = QString::fromLocal8Bit(std::strerror(errno));
    return false;
  }
  // to_ is set before the read-only remount. If that remount fails, the destructor still removes
  // the bind.
  to_ = target;
  // A plain bind mount takes no read-only flag. A second remount with MS_BIND | MS_RDONLY makes
  // the second path read-only.
  if (readOnly && ::mount(nullptr, target.constData(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) != 0) {
    *why = QString::fromLocal8Bit(std::strerror(errno));
    return false;
  }
  return true;
}

}  // namespace kxt
