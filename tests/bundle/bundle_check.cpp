// Runs the portable folder (scripts/bundle) where none of the build's packages exist: a
// bubblewrap sandbox whose /usr holds only the machine's fonts and keyboard layouts, with the
// folder copied to a "stick" mounted at /media/stick and the X server's socket bound in. The
// sandboxed programs run as an unprivileged user. Started by scripts/check-bundle with
// KORVEX_BUNDLE (the folder), DISPLAY (a virtual X server) and QT_QPA_PLATFORM=xcb; pictures
// of the window go to KORVEX_CHECK_OUT when it is set. With KORVEX_STICK=fat32 the stick holds
// the folder as a FAT32 stick that the desktop mounted shows it, and the programs are started
// by the names that start there.
#include <gtest/gtest.h>

#include <QDirIterator>
#include <QDrag>
#include <QGuiApplication>
#include <QHash>
#include <QMenuBar>
#include <QMimeData>
#include <QMouseEvent>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScreen>
#include <QStandardPaths>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QUrl>
#include <functional>

#include <signal.h>
#include <unistd.h>

#include "config/KeyLineReader.h"
#include "config/SettingsFile.h"
#include "support/WindowHarness.h"
#include "packaging/PackagingTab.h"
#include "pdf/PdfTab.h"
#include "support/TabControls.h"

namespace {

constexpr uid_t kNobody = 65534;
const QString kStick = QStringLiteral("/media/stick");
const QString kFolder = QStringLiteral("/media/stick/Korvex-portable");
const QString kHome = QStringLiteral("/home/user");

// A FAT32 stick as desktops mount it (showexec): only files whose names end in .exe, .com or
// .bat can be started, so the user starts the folder's programs by their NAME-linux.exe names.
bool fat32Stick() { return qEnvironmentVariable("KORVEX_STICK") == QLatin1String("fat32"); }

// The file of the folder that the user starts for `program` on this stick.
QString starter(const QString& program) {
  return kFolder + QLatin1Char('/') + program + (fat32Stick() ? QStringLiteral("-linux.exe") : QString());
}

bool startsOnFat32(const QString& name) {
  static const QRegularExpression exe(QStringLiteral("\\.(exe|com|bat)$"), QRegularExpression::CaseInsensitiveOption);
  return exe.match(name).hasMatch();
}

// Gives the folder at `path` what a FAT32 stick holds of it: the execute bit only on names that
// start there, as the desktop's mount shows every file. What such a stick cannot hold at all
// is named in the answer: symbolic links, two names in a folder that differ only in letter
// case, characters that FAT forbids in a name, files of 4 GiB and more.
QStringList makeLikeFat32(const QString& path) {
  QStringList cannot;
  QHash<QString, QString> seen;  // lower-case path -> path
  static const QRegularExpression forbidden(QStringLiteral("[\"*:<>?\\\\|\\x00-\\x1f]"));
  QDirIterator it(path, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                  QDirIterator::Subdirectories);
  while (it.hasNext()) {
    const QString file = it.next();
    const QFileInfo info = it.fileInfo();
    const QString inFolder = file.mid(path.size());
    if (info.isSymLink()) cannot << inFolder + QStringLiteral(" is a symbolic link");
    if (forbidden.match(info.fileName()).hasMatch())
      cannot << inFolder + QStringLiteral(" has a character FAT forbids");
    if (info.size() >= (qint64(4) << 30)) cannot << inFolder + QStringLiteral(" is 4 GiB or more");
    const QString folded = inFolder.toLower();
    if (seen.contains(folded))
      cannot << inFolder + QStringLiteral(" and ") + seen.value(folded) + QStringLiteral(" are one name");
    seen.insert(folded, inFolder);
    if (info.isSymLink()) continue;
    const bool executable = info.isDir() || startsOnFat32(info.fileName());
    QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup |
                                    QFileDevice::ReadOther |
                                    (executable ? QFileDevice::ExeOwner | QFileDevice::ExeGroup | QFileDevice::ExeOther
                                                : QFileDevice::Permissions()));
  }
  return cannot;
}

QString run(const QString& program, const QStringList& args, int* exitCode = nullptr) {
  QProcess p;
  p.setProcessChannelMode(QProcess::MergedChannels);
  p.start(program, args);
  p.waitForFinished(300000);
  if (exitCode) *exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
  return QString::fromUtf8(p.readAll());
}

QStringList xdotool(const QStringList& args) {
  return run(QStringLiteral("xdotool"), args).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// How a sandbox is made.
struct Sandbox {
  QString stick;  // the folder mounted as the stick
  QString home;   // the user's home folder
  bool readOnlyStick = false;
  // Without a process space of its own, programs started by the command outlive it, as
  // programs that the launcher opens do.
  bool ownProcesses = true;
};

// The command that runs `command` in the sandbox, from the stick's top folder.
QStringList sandboxed(const Sandbox& s, const QStringList& command) {
  QStringList a{QStringLiteral("--pdeathsig=KILL")};
  if (::geteuid() == 0)
    a << QStringLiteral("--reuid=65534") << QStringLiteral("--regid=65534") << QStringLiteral("--clear-groups");
  a << QStringLiteral("--") << QStringLiteral("bwrap");
  if (s.ownProcesses)
    a << QStringLiteral("--unshare-all");
  else
    a << QStringLiteral("--unshare-user") << QStringLiteral("--unshare-ipc") << QStringLiteral("--unshare-net")
      << QStringLiteral("--unshare-uts") << QStringLiteral("--unshare-cgroup-try");
  a << QStringLiteral("--die-with-parent") << QStringLiteral("--clearenv") << QStringLiteral("--proc")
    << QStringLiteral("/proc") << QStringLiteral("--dev") << QStringLiteral("/dev") << QStringLiteral("--tmpfs")
    << QStringLiteral("/dev/shm") << QStringLiteral("--tmpfs") << QStringLiteral("/tmp") << QStringLiteral("--dir")
    << QStringLiteral("/usr");
  // What every desktop machine has and the folder does not carry: fonts and keyboard layouts.
  for (const char* machine : {"/usr/share/fonts", "/usr/share/fontconfig", "/etc/fonts", "/usr/share/X11/xkb"})
    if (QFileInfo::exists(QLatin1String(machine)))
      a << QStringLiteral("--ro-bind") << QLatin1String(machine) << QLatin1String(machine);
  const QString display = qEnvironmentVariable("DISPLAY");
  const QString socket = QStringLiteral("/tmp/.X11-unix/X") + display.mid(display.indexOf(QLatin1Char(':')) + 1);
  a << QStringLiteral("--bind") << socket << socket;
  a << (s.readOnlyStick ? QStringLiteral("--ro-bind") : QStringLiteral("--bind")) << s.stick << kStick;
  a << QStringLiteral("--bind") << s.home << kHome;
  a << QStringLiteral("--setenv") << QStringLiteral("HOME") << kHome << QStringLiteral("--setenv")
    << QStringLiteral("DISPLAY") << display << QStringLiteral("--setenv") << QStringLiteral("LC_ALL")
    << QStringLiteral("C.UTF-8") << QStringLiteral("--setenv") << QStringLiteral("PATH")
    << QStringLiteral("/usr/bin:/bin") << QStringLiteral("--chdir") << kStick;
  return a + command;
}

// Runs a command in the sandbox and waits for it; its exit code, output in *out.
int runSandboxed(const Sandbox& s, const QStringList& command, QString* out) {
  int code = -1;
  const QString text = run(QStringLiteral("setpriv"), sandboxed(s, command), &code);
  if (out) *out = text;
  return code;
}

// Where the window's controls are, relative to its top-left corner: the same window built
// here with the same configuration and the same fonts.
struct Spots {
  QPoint mediaTab, pdfTab, packagingTab, helpTab, myContent, firstType, change, pdfList, pdfChange, autoDetection, menu,
      exitInMenu;
};

Spots spotsFor(const QString& startFile) {
  kxt::Window w;
  TForm4& f = w.start(startFile.isEmpty() ? QStringList() : QStringList{startFile});
  auto centre = [&](QWidget* widget, QRect r) { return widget->mapTo(&f, r.center()); };
  Spots s;
  QTabBar* tabs = f.PageControl1->tabBar();
  s.mediaTab = centre(tabs, tabs->tabRect(0));
  s.pdfTab = centre(tabs, tabs->tabRect(1));
  s.packagingTab = centre(tabs, tabs->tabRect(2));
  s.helpTab = centre(tabs, tabs->tabRect(3));
  QRadioButton* radio = kxt::raFFMMyContent(f.TabSheet1);
  s.myContent = radio->mapTo(&f, QPoint(8, radio->height() / 2));
  QTreeWidget* types = kxt::ListView1(f.TabSheet1);
  s.firstType = centre(types->viewport(), types->visualItemRect(types->topLevelItem(0)));
  s.change = centre(kxt::btnFFMChange(f.TabSheet1), kxt::btnFFMChange(f.TabSheet1)->rect());
  kx::ReportView* pdfs = kxt::pdfListView(f.TabSheet2);
  s.pdfList = centre(pdfs->viewport(), pdfs->viewport()->rect());
  s.pdfChange = centre(kxt::btnPdfChange(f.TabSheet2), kxt::btnPdfChange(f.TabSheet2)->rect());
  QWidget* chk = kxt::chkAutoDetection(f.TabSheet6);
  s.autoDetection = chk->mapTo(&f, QPoint(8, chk->height() / 2));
  s.menu = centre(f.menuBar(), f.menuBar()->actionGeometry(f.mMenu->menuAction()));
  s.exitInMenu = f.mMenu->actionGeometry(f.mExit).center();
  return s;
}

// The picture of a window, kept in KORVEX_CHECK_OUT when that is set.
QImage picture(const QString& window, const QString& name) {
  const QImage image = QGuiApplication::primaryScreen()->grabWindow(window.toULongLong()).toImage();
  const QString out = qEnvironmentVariable("KORVEX_CHECK_OUT");
  if (!out.isEmpty() && QDir().mkpath(out)) image.save(out + QLatin1Char('/') + name);
  return image;
}

// True when a picture shows drawn content: many colours, none of them covering nearly all.
bool looksDrawn(const QImage& image, QRect area = {}) {
  const QRect r = area.isNull() ? image.rect() : area.intersected(image.rect());
  if (r.isEmpty()) return false;
  QHash<QRgb, int> counts;
  for (int y = r.top(); y <= r.bottom(); ++y)
    for (int x = r.left(); x <= r.right(); ++x) ++counts[image.pixel(x, y)];
  int most = 0;
  for (int c : counts) most = qMax(most, c);
  return counts.size() >= 16 && most < r.width() * r.height() * 9 / 10;
}

// The share of the pixels in `area` that differ between two pictures of one window.
double shareChanged(const QImage& before, const QImage& after, QRect area) {
  const QRect r = area.intersected(before.rect()).intersected(after.rect());
  if (r.isEmpty()) return 0;
  qint64 changed = 0;
  for (int y = r.top(); y <= r.bottom(); ++y)
    for (int x = r.left(); x <= r.right(); ++x) changed += before.pixel(x, y) != after.pixel(x, y);
  return double(changed) / (qint64(r.width()) * r.height());
}

// The process in the sandbox whose program file the user started as `starter`: its starter
// hands that path to the loader as the first argument.
qint64 sandboxedProcess(const QString& starter) {
  QDirIterator it(QStringLiteral("/proc"), QDir::Dirs | QDir::NoDotAndDotDot);
  while (it.hasNext()) {
    bool number = false;
    const qint64 pid = it.next().section(QLatin1Char('/'), -1).toLongLong(&number);
    if (!number) continue;
    QFile cmdline(it.filePath() + QStringLiteral("/cmdline"));
    if (cmdline.open(QIODevice::ReadOnly) && cmdline.readAll().split('\0').value(0) == QFile::encodeName(starter))
      return pid;
  }
  return 0;
}

// The visible main window of Korvex, empty while there is none.
QString korvexWindow() {
  for (const QString& id : xdotool({QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                    QStringLiteral("--class"), QStringLiteral("korvex")}))
    if (xdotool({QStringLiteral("getwindowname"), id}).value(0) == QLatin1String("Korvex")) return id;
  return {};
}

void clickIn(const QString& window, QPoint at) {
  xdotool({QStringLiteral("mousemove"), QStringLiteral("--window"), window, QString::number(at.x()),
           QString::number(at.y()), QStringLiteral("click"), QStringLiteral("1")});
}

// Menu, then Exit, as the user closes the window; true when the menu showed and Exit was chosen.
bool chooseExit(const Spots& spots) {
  const QString main = korvexWindow();
  QString popup;
  kxt::repeatUntil([&] { clickIn(main, spots.menu); },
                   [&] {
                     for (const QString& id : xdotool({QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                                       QStringLiteral("--class"), QStringLiteral("korvex")}))
                       if (id != main) popup = id;
                     return !popup.isEmpty();
                   },
                   10000, 6);
  if (popup.isEmpty()) return false;
  clickIn(popup, spots.exitInMenu);
  return true;
}

// Korvex of the folder in a sandbox, driven with xdotool on the virtual display.
class SandboxedKorvex {
 public:
  SandboxedKorvex(const Sandbox& sandbox, const QStringList& arguments) {
    process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process_.setStandardOutputFile(QProcess::nullDevice());
    process_.start(QStringLiteral("setpriv"),
                   sandboxed(sandbox, QStringList{starter(QStringLiteral("korvex"))} + arguments));
  }
  ~SandboxedKorvex() {
    if (process_.state() != QProcess::NotRunning) {
      process_.kill();
      process_.waitForFinished();
    }
  }
  QString window() const { return korvexWindow(); }
  bool waitForWindow() const {
    return kxt::waitUntil([&] { return !window().isEmpty() || process_.state() == QProcess::NotRunning; }, 120000) &&
           process_.state() != QProcess::NotRunning;
  }
  void click(QPoint at) const { clickIn(window(), at); }
  // True when the process ended with code 0 after Menu, Exit.
  bool exitThroughTheMenu(const Spots& spots) {
    return chooseExit(spots) && process_.waitForFinished(60000) && process_.exitStatus() == QProcess::NormalExit &&
           process_.exitCode() == 0;
  }

 private:
  QProcess process_;
};

// A window of this program that starts a drag of files when pressed, as a file manager does:
// the way PDFs reach the PDF tab.
class DragSource : public QWidget {
 public:
  explicit DragSource(const QList<QUrl>& urls) : urls_(urls) {
    setWindowTitle(QStringLiteral("Drag source"));
    setGeometry(10, 10, 150, 150);
  }
  bool dragged = false;

 protected:
  void mousePressEvent(QMouseEvent*) override {
    QDrag* drag = new QDrag(this);
    auto mime = std::make_unique<QMimeData>();
    mime->setUrls(urls_);
    drag->setMimeData(mime.release());
    drag->exec(Qt::CopyAction);
    dragged = true;
  }

 private:
  QList<QUrl> urls_;
};

// Presses the mouse in one window, moves it in steps to a point of another and lets go there,
// in one xdotool run beside this program's event loop, which serves the drag meanwhile.
void dragWithTheMouse(QProcess& mouse, const QString& from, QPoint start, const QString& to, QPoint end) {
  QStringList steps;
  auto moveTo = [&](const QString& window, QPoint at) {
    steps << QStringLiteral("mousemove") << QStringLiteral("--window") << window << QString::number(at.x())
          << QString::number(at.y()) << QStringLiteral("sleep") << QStringLiteral("0.5");
  };
  moveTo(from, start);
  steps << QStringLiteral("mousedown") << QStringLiteral("1");
  moveTo(from, start + QPoint(20, 20));
  moveTo(to, end);
  moveTo(to, end + QPoint(5, 5));
  steps << QStringLiteral("mouseup") << QStringLiteral("1");
  mouse.start(QStringLiteral("xdotool"), steps);
}

bool probes(const QString& media) {
  int code = -1;
  run(QStringLiteral("ffprobe"), {QStringLiteral("-v"), QStringLiteral("error"), media}, &code);
  return code == 0;
}

// The first file in `folder` whose name matches, empty while there is none that ffprobe reads.
QString convertedClip(const QString& folder) {
  const QStringList made = QDir(folder).entryList({QStringLiteral("clip one_*")}, QDir::Files);
  return !made.isEmpty() && probes(folder + made.first()) ? folder + made.first() : QString();
}

}  // namespace

// One copy of the folder on a stick, shared by the checks of this file.
class PortableFolder : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir_ = new QTemporaryDir;
    const QString bundle = qEnvironmentVariable("KORVEX_BUNDLE");
    int code = -1;
    QDir().mkpath(stick() + QStringLiteral("media"));
    output_ =
        run(QStringLiteral("cp"), {QStringLiteral("-a"), bundle, stick() + QStringLiteral("Korvex-portable")}, &code);
    ready_ = !bundle.isEmpty() && code == 0 && kxt::makeClip(stick() + QStringLiteral("media/clip one.mov"), 1.0) &&
             kxt::makePdf(stick() + QStringLiteral("docs/three pages.pdf"), 3);
    if (ready_ && fat32Stick()) {
      const QStringList cannot = makeLikeFat32(stick() + QStringLiteral("Korvex-portable"));
      ready_ = cannot.isEmpty();
      if (!ready_) output_ = QStringLiteral("A FAT32 stick cannot hold the folder:\n") + cannot.join(QLatin1Char('\n'));
    }
    QDir().mkpath(home());
    QDir().mkpath(readOnlyHome());
    // The sandboxed user owns the stick and the homes, as a desktop mounts a stick for its user.
    if (::geteuid() == 0)
      run(QStringLiteral("chown"), {QStringLiteral("-R"), QStringLiteral("65534:65534"), dir_->path()});
    ::chmod(QFile::encodeName(dir_->path()).constData(), 0755);
  }
  static void TearDownTestSuite() { delete dir_; }
  void SetUp() override {
    ASSERT_TRUE(ready_) << "KORVEX_BUNDLE=" << qPrintable(qEnvironmentVariable("KORVEX_BUNDLE")) << "\n"
                        << qPrintable(output_);
  }

  static QString stick() { return dir_->path() + QStringLiteral("/stick/"); }
  static QString home() { return dir_->path() + QStringLiteral("/home/"); }
  static QString readOnlyHome() { return dir_->path() + QStringLiteral("/home-ro/"); }
  static Sandbox writable() { return {stick(), home(), false}; }

  static QTemporaryDir* dir_;
  static QString output_;
  static bool ready_;
};
QTemporaryDir* PortableFolder::dir_ = nullptr;
QString PortableFolder::output_;
bool PortableFolder::ready_ = false;

// Started from the stick: its window draws, the clip handed over converts with the folder's
// FFmpeg into MyContent at the top of the stick, a dropped PDF renders with the folder's
// pdftocairo, the help page shows, the settings stay beside the program, and the sandbox
// holds no Qt, FFmpeg, poppler or C library of its own.
TEST_F(PortableFolder, RunsFromTheStickWithItsOwnLibrariesAndTools) {
  const QString clip = kStick + QStringLiteral("/media/clip one.mov");
  const QString pdf = kStick + QStringLiteral("/docs/three pages.pdf");
  const Spots spots = spotsFor(clip);
  const QString beside = stick() + QStringLiteral("Korvex-portable/ConvertConfig/KorvexSet.cfg");
  const kx::RawTextLines lines = kx::readRawTextLines(beside);
  ASSERT_TRUE(lines.ok);
  const QByteArray changed = "\xEF\xBB\xBF" + kx::buildSettingsBytes(lines.lines, {false, false, 1, QString(), {}});

  SandboxedKorvex korvex(writable(), {clip});
  ASSERT_TRUE(korvex.waitForWindow());

  // Nothing of the build machine's programs or libraries is in the sandbox, outside the stick.
  const qint64 pid = sandboxedProcess(starter(QStringLiteral("korvex")));
  ASSERT_GT(pid, 0);
  const QString sandboxRoot = QStringLiteral("/proc/%1/root").arg(pid);
  QStringList found, foreign;
  QDirIterator files(sandboxRoot, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
  while (files.hasNext()) found << files.next().mid(sandboxRoot.size());
  for (const QString& top : {QStringLiteral("/usr"), QStringLiteral("/etc"), QStringLiteral("/tmp")}) {
    QDirIterator it(sandboxRoot + top, QDir::Files | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    static const QRegularExpression program(
        QStringLiteral("^(libQt6.*|libav.*|libpoppler.*|libc\\.so.*|ld-linux.*|ffmpeg|ffprobe|pdftocairo)$"));
    while (it.hasNext())
      if (program.match(it.next().section(QLatin1Char('/'), -1)).hasMatch()) foreign << it.filePath();
  }
  QStringList machine;
  for (const QString& top : {QStringLiteral("/usr"), QStringLiteral("/usr/share"), QStringLiteral("/etc")})
    for (const QString& entry : QDir(sandboxRoot + top).entryList(QDir::AllEntries | QDir::NoDotAndDotDot))
      machine << top + QLatin1Char('/') + entry;
  std::printf("The sandbox holds %s and, from the machine, %s\n", qPrintable(found.join(QLatin1Char(' '))),
              qPrintable(machine.join(QLatin1Char(' '))));
  EXPECT_TRUE(foreign.isEmpty()) << qPrintable(foreign.join(QLatin1Char('\n')));
  EXPECT_FALSE(QFileInfo::exists(sandboxRoot + QStringLiteral("/usr/lib")));
  EXPECT_FALSE(QFileInfo::exists(sandboxRoot + QStringLiteral("/usr/bin")));

  EXPECT_TRUE(
      kxt::waitUntil([&] { return looksDrawn(picture(korvex.window(), QStringLiteral("korvex-window.png"))); }, 60000));

  // The clip converts into MyContent at the top of the stick, the drive of the program.
  ASSERT_TRUE(kxt::repeatUntil(
      [&] {
        korvex.click(spots.myContent);
        korvex.click(spots.firstType);
        korvex.click(spots.change);
      },
      [&] { return !convertedClip(stick() + QStringLiteral("MyContent/")).isEmpty(); }, 60000, 3));

  picture(korvex.window(), QStringLiteral("korvex-converted.png"));

  // Entering and leaving the packaging tab saves the settings: beside the program.
  korvex.click(spots.packagingTab);
  korvex.click(spots.autoDetection);
  korvex.click(spots.mediaTab);
  EXPECT_TRUE(kxt::waitUntil([&] { return kxt::readAll(beside) == changed; }, 60000));
  EXPECT_FALSE(QFileInfo::exists(home() + QStringLiteral(".config/korvex/KorvexSet.cfg")));

  // A PDF dropped on the PDF tab renders page by page beside itself.
  korvex.click(spots.pdfTab);
  DragSource source({QUrl::fromLocalFile(pdf)});
  source.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&source));
  const QString target = korvex.window();
  QProcess mouse;
  dragWithTheMouse(mouse, QString::number(source.winId()), QPoint(60, 60), target, spots.pdfList);
  ASSERT_TRUE(kxt::waitUntil([&] { return source.dragged && mouse.state() == QProcess::NotRunning; }, 30000));
  source.hide();
  const QString pages = stick() + QStringLiteral("docs/three pages/");
  ASSERT_TRUE(kxt::repeatUntil(
      [&] { korvex.click(spots.pdfChange); },
      [&] { return QDir(pages).entryList({QStringLiteral("*.png")}, QDir::Files).size() == 3; }, 60000, 2));
  const QImage pdfTab = picture(korvex.window(), QStringLiteral("korvex-pdf.png"));
  for (const QString& page : QDir(pages).entryList({QStringLiteral("*.png")}, QDir::Files))
    EXPECT_FALSE(QImage(pages + page).isNull()) << qPrintable(page);

  // The help page's browser runs from the folder too, and its page takes the PDF tab's place.
  korvex.click(spots.helpTab);
  EXPECT_TRUE(kxt::waitUntil(
      [&] { return sandboxedProcess(kFolder + QStringLiteral("/lib/libexec/QtWebEngineProcess-linux.exe")) > 0; },
      60000));
  EXPECT_TRUE(kxt::waitUntil(
      [&] {
        const QImage shot = picture(korvex.window(), QStringLiteral("korvex-help.png"));
        const QRect page(QPoint(0, spots.helpTab.y() + 20), shot.rect().bottomRight());
        return looksDrawn(shot, page) && shareChanged(pdfTab, shot, page) > 0.3;
      },
      60000));

  EXPECT_TRUE(korvex.exitThroughTheMenu(spots));
}

// The launcher opens what .cfg/setting.cfg names, Korvex of the folder here, and the medium
// tool writes and shows the stick's information file.
TEST_F(PortableFolder, LauncherAndMediumToolRunThere) {
  QString out;
  EXPECT_EQ(runSandboxed(writable(),
                         {starter(QStringLiteral("korvex-medium")),
                          QStringLiteral("write"),
                          kStick,
                          QStringLiteral("--vid"),
                          QStringLiteral("1A2B"),
                          QStringLiteral("--pid"),
                          QStringLiteral("3C4D"),
                          QStringLiteral("--serial"),
                          QStringLiteral("S0042"),
                          QStringLiteral("--key"),
                          QStringLiteral("KEY"),
                          QStringLiteral("--admin-pwd"),
                          QStringLiteral("A"),
                          QStringLiteral("--user-pwd"),
                          QStringLiteral("U"),
                          QStringLiteral("--user-day"),
                          QStringLiteral("30"),
                          QStringLiteral("--user-time"),
                          QStringLiteral("12"),
                          QStringLiteral("--folder"),
                          QStringLiteral("Content")},
                         &out),
            0)
      << qPrintable(out);
  EXPECT_EQ(runSandboxed(writable(), {starter(QStringLiteral("korvex-medium")), QStringLiteral("show"), kStick}, &out),
            0)
      << qPrintable(out);
  EXPECT_TRUE(out.contains(QStringLiteral("S0042")) && out.contains(QStringLiteral("1A2B"))) << qPrintable(out);

  // The launcher ends once it has opened Korvex, which goes on running. Both keep their plain
  // names inside, whichever names started them: the launcher reads its own section.
  kxt::writeFile(
      stick() + QStringLiteral(".cfg/setting.cfg"),
      "[launcher]\r\nFile=" + QFile::encodeName(starter(QStringLiteral("korvex")).mid(kStick.size() + 1)) + "\r\n");
  if (::geteuid() == 0)
    run(QStringLiteral("chown"),
        {QStringLiteral("-R"), QStringLiteral("65534:65534"), stick() + QStringLiteral(".cfg")});
  Sandbox shared = writable();
  shared.ownProcesses = false;
  EXPECT_EQ(runSandboxed(shared, {starter(QStringLiteral("launcher"))}, &out), 0) << qPrintable(out);
  ASSERT_TRUE(kxt::waitUntil([] { return !korvexWindow().isEmpty(); }, 120000));
  const qint64 opened = sandboxedProcess(starter(QStringLiteral("korvex")));
  ASSERT_GT(opened, 0);
  EXPECT_TRUE(chooseExit(spotsFor(QString())));
  const QString alive = QStringLiteral("/proc/%1").arg(opened);
  EXPECT_TRUE(kxt::waitUntil([&] { return !QFileInfo::exists(alive); }, 60000));
  if (QFileInfo::exists(alive)) ::kill(pid_t(opened), SIGKILL);
}

// korvex-cli works from the stick with the folder's own tools: it renders the PDF with the
// folder's pdftocairo and pdfinfo and converts the clip with its FFmpeg.
TEST_F(PortableFolder, CliConvertsThereWithTheFoldersTools) {
  QString out;
  EXPECT_EQ(runSandboxed(writable(),
                         {starter(QStringLiteral("korvex-cli")), QStringLiteral("pdf"), QStringLiteral("--dpi"),
                          QStringLiteral("72"), QStringLiteral("--out"), kStick + QStringLiteral("/cli"),
                          kStick + QStringLiteral("/docs/three pages.pdf")},
                         &out),
            0)
      << qPrintable(out);
  EXPECT_EQ(QDir(stick() + QStringLiteral("cli/three pages")).entryList({QStringLiteral("*.png")}, QDir::Files).size(),
            3);
  EXPECT_EQ(runSandboxed(writable(),
                         {starter(QStringLiteral("korvex-cli")), QStringLiteral("convert"), QStringLiteral("--type"),
                          QStringLiteral("1"), QStringLiteral("--out"), kStick + QStringLiteral("/cli"),
                          kStick + QStringLiteral("/media/clip one.mov")},
                         &out),
            0)
      << qPrintable(out);
  EXPECT_FALSE(convertedClip(stick() + QStringLiteral("cli/")).isEmpty());
}

// Each program of the folder starts by both its names where the stick lets it; on a FAT32
// stick the plain names are refused, the NAME-linux.exe names start the same programs.
TEST_F(PortableFolder, ProgramsStartByTheNamesTheStickLets) {
  const struct {
    QString program;
    QStringList arguments;
    int code;
    QString says;
  } programs[] = {
      {QStringLiteral("korvex-medium"), {}, 2, QStringLiteral("usage: korvex-medium")},
      {QStringLiteral("ConvertConfig/FFMPeg_Linux64/ffmpeg"),
       {QStringLiteral("-version")},
       0,
       QStringLiteral("ffmpeg version")},
      {QStringLiteral("ConvertConfig/FFMPeg_Linux64/ffprobe"),
       {QStringLiteral("-version")},
       0,
       QStringLiteral("ffprobe version")},
      {QStringLiteral("ConvertConfig/pdftocairo/pdftocairo"),
       {QStringLiteral("-v")},
       0,
       QStringLiteral("pdftocairo version")},
      {QStringLiteral("ConvertConfig/pdftocairo/pdfinfo"),
       {QStringLiteral("-v")},
       0,
       QStringLiteral("pdfinfo version")},
      {QStringLiteral("korvex-cli"), {QStringLiteral("--version")}, 0, QStringLiteral("korvex-cli ")},
  };
  for (const auto& p : programs)
    for (const QString& name : QStringList{p.program, p.program + QStringLiteral("-linux.exe")}) {
      QString out;
      const int code = runSandboxed(writable(), QStringList{kFolder + QLatin1Char('/') + name} + p.arguments, &out);
      if (fat32Stick() && !startsOnFat32(name)) {
        EXPECT_TRUE(out.contains(QStringLiteral("Permission denied"))) << qPrintable(name) << "\n" << qPrintable(out);
      } else {
        EXPECT_EQ(code, p.code) << qPrintable(name) << "\n" << qPrintable(out);
        EXPECT_TRUE(out.contains(p.says)) << qPrintable(name) << "\n" << qPrintable(out);
      }
    }
  if (!fat32Stick()) return;
  for (const QString& plain : {QStringLiteral("korvex"), QStringLiteral("launcher")}) {
    QString out;
    runSandboxed(writable(), {kFolder + QLatin1Char('/') + plain}, &out);
    EXPECT_TRUE(out.contains(QStringLiteral("Permission denied"))) << qPrintable(plain) << "\n" << qPrintable(out);
  }
}

// Started from a copy that cannot be written, Korvex works like the installed program: the
// home folder takes MyContent's place and the settings go to the per-user file.
TEST_F(PortableFolder, ReadOnlyCopyUsesTheHomeFolderAndPerUserSettings) {
  const QString clip = kStick + QStringLiteral("/media/clip one.mov");
  const Spots spots = spotsFor(clip);
  const Sandbox readOnly{stick(), readOnlyHome(), true};
  SandboxedKorvex korvex(readOnly, {clip});
  ASSERT_TRUE(korvex.waitForWindow());
  ASSERT_TRUE(kxt::repeatUntil(
      [&] {
        korvex.click(spots.myContent);
        korvex.click(spots.firstType);
        korvex.click(spots.change);
      },
      [&] { return !convertedClip(readOnlyHome() + QStringLiteral("MyContent/")).isEmpty(); }, 60000, 3));
  const QString perUser = readOnlyHome() + QStringLiteral(".config/korvex/KorvexSet.cfg");
  EXPECT_TRUE(kxt::repeatUntil(
      [&] {
        korvex.click(spots.packagingTab);
        korvex.click(spots.mediaTab);
      },
      [&] { return QFileInfo::exists(perUser); }, 5000, 12));
  EXPECT_TRUE(korvex.exitThroughTheMenu(spots));
}
