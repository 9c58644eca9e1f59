#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QMenuBar>
#include <QMimeDatabase>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <functional>

#include <sys/stat.h>
#include <unistd.h>

#include "config/KeyLineReader.h"
#include "config/SettingsFile.h"
#include "support/WindowHarness.h"
#include "packaging/PackagingTab.h"
#include "support/TabControls.h"

namespace {

constexpr uid_t kNobody = 65534;

QString run(const QString& program, const QStringList& args, int* exitCode = nullptr) {
  QProcess p;
  p.setProcessChannelMode(QProcess::MergedChannels);
  p.start(program, args);
  p.waitForFinished(300000);
  if (exitCode) *exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
  return QString::fromUtf8(p.readAll());
}

// One installation into a temporary prefix, shared by the tests of this file.
class Installed : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir_ = new QTemporaryDir;
    ::chmod(QFile::encodeName(dir_->path()).constData(), 0755);
    int code = -1;
    output_ = run(
        QStringLiteral(KORVEX_CMAKE),
        {QStringLiteral("--install"), QStringLiteral(KORVEX_BINARY_DIR), QStringLiteral("--prefix"), prefix()}, &code);
    installed_ = code == 0;
  }
  static void TearDownTestSuite() {
    // The read-only tree must be writable again to be removed.
    run(QStringLiteral("chmod"), {QStringLiteral("-R"), QStringLiteral("u+w"), dir_->path()});
    delete dir_;
  }
  void SetUp() override { ASSERT_TRUE(installed_) << qPrintable(output_); }

  static QString prefix() { return dir_->path() + QStringLiteral("/usr"); }
  static QString programDir() { return prefix() + QStringLiteral("/lib/korvex/"); }
  static QString scratch(const QString& name) {
    const QString p = dir_->path() + QStringLiteral("/") + name;
    QDir().mkpath(p);
    ::chmod(QFile::encodeName(p).constData(), 0755);
    if (::geteuid() == 0) ::chown(QFile::encodeName(p).constData(), kNobody, kNobody);
    return p + QStringLiteral("/");
  }

  static QTemporaryDir* dir_;
  static QString output_;
  static bool installed_;
};
QTemporaryDir* Installed::dir_ = nullptr;
QString Installed::output_;
bool Installed::installed_ = false;

// Every file of a tree with its bytes' digest and its mode.
QStringList snapshot(const QString& root) {
  QStringList out;
  QDirIterator it(root, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                  QDirIterator::Subdirectories);
  while (it.hasNext()) {
    const QString path = it.next();
    QFile f(path);
    QByteArray digest;
    if (it.fileInfo().isFile() && f.open(QIODevice::ReadOnly)) {
      QCryptographicHash h(QCryptographicHash::Sha256);
      h.addData(&f);
      digest = h.result().toHex();
    }
    out << path + QLatin1Char(' ') + QString::number(int(it.fileInfo().permissions()), 16) + QLatin1Char(' ') +
               QString::fromLatin1(digest);
  }
  out.sort();
  return out;
}

// The value of a key in a desktop entry, as written (its lists end in ";").
QString desktopValue(const QString& path, const QString& key) {
  for (const QByteArray& line : kxt::readAll(path).split('\n'))
    if (line.startsWith(key.toUtf8() + '=')) return QString::fromUtf8(line.mid(key.size() + 1));
  return {};
}

}  // namespace

TEST_F(Installed, LaysOutTheProgramFolderWithRelativeLinksAndDesktopFiles) {
  for (const char* file : {"korvex", "launcher", "korvex-cli"}) {
    const QFileInfo info(programDir() + QLatin1String(file));
    EXPECT_TRUE(info.isFile() && info.isExecutable()) << file;
  }
  EXPECT_TRUE(QFileInfo(programDir() + QStringLiteral("libkorvex-help.so")).isFile());
  for (const char* file : {"KorvexParameter.cfg", "KorvexSet.cfg", "Korvex_Language_jp.cfg", "Korvex_eng.cfg",
                           "Korvex_status_Run.gif", "help/index_eng.html"})
    EXPECT_TRUE(QFileInfo::exists(programDir() + QStringLiteral("ConvertConfig/") + QLatin1String(file))) << file;
  const struct {
    const char* link;
    const char* target;
  } links[] = {{"bin/korvex", "../lib/korvex/korvex"},
               {"bin/korvex-launcher", "../lib/korvex/launcher"},
               {"bin/korvex-cli", "../lib/korvex/korvex-cli"}};
  for (const auto& l : links) {
    const QString link = prefix() + QStringLiteral("/") + QLatin1String(l.link);
    EXPECT_TRUE(QFileInfo(link).isSymLink()) << l.link;
    char target[256] = {};
    ::readlink(QFile::encodeName(link).constData(), target, sizeof target - 1);
    EXPECT_EQ(QByteArray(target), QByteArray(l.target));
    EXPECT_TRUE(QFileInfo(link).isExecutable()) << l.link;
  }
  const QString share = prefix() + QStringLiteral("/share/");
  for (const char* file : {"applications/korvex.desktop", "metainfo/org.korvex.Korvex.metainfo.xml",
                           "icons/hicolor/scalable/apps/korvex.svg", "icons/hicolor/16x16/apps/korvex.png",
                           "icons/hicolor/48x48/apps/korvex.png", "icons/hicolor/256x256/apps/korvex.png",
                           "bash-completion/completions/korvex-cli"})
    EXPECT_TRUE(QFileInfo::exists(share + QLatin1String(file))) << file;
}

TEST_F(Installed, DesktopEntryAndMetainfoPassTheirValidators) {
  const QString desktop = prefix() + QStringLiteral("/share/applications/korvex.desktop");
  const QString metainfo = prefix() + QStringLiteral("/share/metainfo/org.korvex.Korvex.metainfo.xml");
  ASSERT_FALSE(QStandardPaths::findExecutable(QStringLiteral("desktop-file-validate")).isEmpty());
  ASSERT_FALSE(QStandardPaths::findExecutable(QStringLiteral("appstreamcli")).isEmpty());
  int code = -1;
  QString out = run(QStringLiteral("desktop-file-validate"), {desktop}, &code);
  EXPECT_EQ(code, 0) << qPrintable(out);
  EXPECT_TRUE(out.trimmed().isEmpty()) << qPrintable(out);
  out = run(QStringLiteral("appstreamcli"), {QStringLiteral("validate"), QStringLiteral("--no-net"), metainfo}, &code);
  EXPECT_EQ(code, 0) << qPrintable(out);

  EXPECT_EQ(desktopValue(desktop, QStringLiteral("Exec")), QStringLiteral("korvex %f"));
  for (const char* key : {"Comment", "Comment[ja]", "Comment[zh_CN]", "Comment[ko]"})
    EXPECT_FALSE(desktopValue(desktop, QLatin1String(key)).isEmpty()) << key;
}

// korvex-cli started through its link finds the installed program folder, as korvex does: it
// lists the shipped catalogue's types.
TEST_F(Installed, CliFindsTheInstalledConfigurationThroughItsLink) {
  int code = -1;
  const QString out = run(prefix() + QStringLiteral("/bin/korvex-cli"), {QStringLiteral("types")}, &code);
  EXPECT_EQ(code, 0) << qPrintable(out);
  const QByteArray catalogue = kxt::readAll(programDir() + QStringLiteral("ConvertConfig/KorvexParameter.cfg"));
  const QStringList ids = out.split(QLatin1Char('\n')).filter(QRegularExpression(QStringLiteral("^\\d+  ")));
  EXPECT_EQ(ids.size(), catalogue.count("\nCONV_ID=")) << qPrintable(out);
}

// Under Wayland the launcher cannot see a held Shift key at start: the menu offers its settings.
TEST_F(Installed, DesktopActionOpensTheLauncherSettings) {
  const QString desktop = prefix() + QStringLiteral("/share/applications/korvex.desktop");
  EXPECT_TRUE(
      desktopValue(desktop, QStringLiteral("Actions")).split(u';').contains(QStringLiteral("launcher-settings")));
  const QByteArray text = kxt::readAll(desktop);
  const qsizetype group = text.indexOf("\n[Desktop Action launcher-settings]\n");
  ASSERT_GE(group, 0);
  QStringList lines;
  for (const QByteArray& line : text.mid(group + 1).split('\n').mid(1)) {
    if (line.startsWith('[')) break;
    lines << QString::fromUtf8(line);
  }
  EXPECT_TRUE(lines.contains(QStringLiteral("Name=Launcher settings"))) << lines.join(u'|').toStdString();
  EXPECT_TRUE(lines.contains(QStringLiteral("Exec=korvex-launcher --settings"))) << lines.join(u'|').toStdString();
  EXPECT_TRUE(QFileInfo(prefix() + QStringLiteral("/bin/korvex-launcher")).isExecutable());
}

// A file opened with Korvex joins the media waiting list, so the entry offers exactly the
// media that some conversion type of the shipped catalogue accepts, and no PDF.
TEST_F(Installed, DesktopEntryOpensTheMediaOfTheShippedCatalogue) {
  const QStringList offered =
      desktopValue(prefix() + QStringLiteral("/share/applications/korvex.desktop"), QStringLiteral("MimeType"))
          .split(QLatin1Char(';'), Qt::SkipEmptyParts);
  const QString catalogue =
      QString::fromUtf8(kxt::readAll(programDir() + QStringLiteral("ConvertConfig/KorvexParameter.cfg")));
  QStringList extensions;
  const QRegularExpression formats(QStringLiteral("^input_format=(.*)$"),
                                   QRegularExpression::MultilineOption | QRegularExpression::CaseInsensitiveOption);
  for (auto m = formats.globalMatch(catalogue); m.hasNext();)
    for (const QString& e : m.next().captured(1).trimmed().split(QLatin1Char('|'), Qt::SkipEmptyParts))
      if (!extensions.contains(e.trimmed().toLower())) extensions << e.trimmed().toLower();
  ASSERT_GT(extensions.size(), 10);
  QMimeDatabase db;
  for (const QString& e : extensions) {
    bool covered = false;
    for (const QMimeType& t : db.mimeTypesForFileName(QStringLiteral("clip") + e)) {
      const QStringList names = QStringList(t.name()) + t.aliases();
      for (const QString& name : names) covered = covered || offered.contains(name);
    }
    EXPECT_TRUE(covered) << qPrintable(e);
  }
  // Besides the media, PDF files: started with one, Korvex puts it on the PDF list.
  for (const QString& type : offered) {
    EXPECT_TRUE(type.startsWith(QLatin1String("video/")) || type.startsWith(QLatin1String("audio/")) ||
                type == QLatin1String("application/pdf"))
        << qPrintable(type);
  }
  EXPECT_TRUE(offered.contains(QStringLiteral("application/pdf")));
}

namespace {

// Where the installed window's controls are, relative to its top-left corner: the same window
// built here on the offscreen platform with the same configuration and font sizes.
struct Spots {
  QPoint packagingTab, mediaTab, helpTab, autoDetection, firstType, change, menu, exitInMenu;
};

Spots spotsFor(const QString& startFile) {
  kxt::Window w;
  TForm4& f = w.start({startFile});
  auto centre = [&](QWidget* widget, QRect r) { return widget->mapTo(&f, r.center()); };
  Spots s;
  QTabBar* tabs = f.PageControl1->tabBar();
  s.packagingTab = centre(tabs, tabs->tabRect(2));
  s.mediaTab = centre(tabs, tabs->tabRect(0));
  s.helpTab = centre(tabs, tabs->tabRect(3));
  QWidget* chk = kxt::chkAutoDetection(f.TabSheet6);
  s.autoDetection = chk->mapTo(&f, QPoint(8, chk->height() / 2));
  QTreeWidget* types = kxt::ListView1(f.TabSheet1);
  s.firstType = centre(types->viewport(), types->visualItemRect(types->topLevelItem(0)));
  s.change = centre(kxt::btnFFMChange(f.TabSheet1), kxt::btnFFMChange(f.TabSheet1)->rect());
  s.menu = centre(f.menuBar(), f.menuBar()->actionGeometry(f.mMenu->menuAction()));
  s.exitInMenu = f.mMenu->actionGeometry(f.mExit).center();
  return s;
}

// A virtual X server and the xdotool calls that drive the installed program on it.
class VirtualDisplay {
 public:
  VirtualDisplay() {
    // Xvfb picks a free display itself and writes its number; it ends with this test.
    xvfb_.start(QStringLiteral("setpriv"),
                {QStringLiteral("--pdeathsig=KILL"), QStringLiteral("--"), QStringLiteral("Xvfb"),
                 QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-noreset"),
                 QStringLiteral("-screen"), QStringLiteral("0"), QStringLiteral("1280x800x24")});
    if (xvfb_.waitForStarted() && kxt::waitUntil([&] { return xvfb_.canReadLine(); }, 20000))
      name = QStringLiteral(":") + QString::fromLatin1(xvfb_.readLine()).trimmed();
  }
  ~VirtualDisplay() {
    xvfb_.kill();
    xvfb_.waitForFinished();
  }
  QStringList xdotool(const QStringList& args) const {
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), name);
    p.setProcessEnvironment(env);
    p.start(QStringLiteral("xdotool"), args);
    p.waitForFinished(10000);
    return QString::fromUtf8(p.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
  }
  QStringList visibleWindows() const {
    return xdotool({QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--class"),
                    QStringLiteral("korvex")});
  }
  void click(const QString& window, QPoint at) const {
    xdotool({QStringLiteral("mousemove"), QStringLiteral("--window"), window, QString::number(at.x()),
             QString::number(at.y()), QStringLiteral("click"), QStringLiteral("1")});
  }
  QString name;

 private:
  QProcess xvfb_;
};

// The installed program, started through its link in bin/ as an unprivileged user.
class InstalledKorvex {
 public:
  InstalledKorvex(const VirtualDisplay& display, const QString& link, const QString& home, const QString& file)
      : display_(display) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("XDG_RUNTIME_DIR"));
    env.insert(QStringLiteral("DISPLAY"), display.name);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    env.insert(QStringLiteral("HOME"), home);
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("xdg"));
    // Without a runtime folder the program's local socket goes to the temporary folder: the test's own.
    env.insert(QStringLiteral("TMPDIR"), home);
    env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
    // The help page's browser is not under test; its sandbox needs kernel features a CI
    // container may lack.
    env.insert(QStringLiteral("QTWEBENGINE_DISABLE_SANDBOX"), QStringLiteral("1"));
    process_.setProcessEnvironment(env);
    process_.setProcessChannelMode(QProcess::ForwardedChannels);
    // The program ends with this test whatever happens to the test, and as root it runs as
    // an unprivileged user.
    QStringList args{QStringLiteral("--pdeathsig=KILL")};
    if (::geteuid() == 0)
      args << QStringLiteral("--reuid=65534") << QStringLiteral("--regid=65534") << QStringLiteral("--clear-groups");
    process_.start(QStringLiteral("setpriv"), args << QStringLiteral("--") << link << file);
  }
  ~InstalledKorvex() {
    if (process_.state() != QProcess::NotRunning) {
      process_.kill();
      process_.waitForFinished();
    }
  }
  // The main window's id, empty while it does not show; looked up anew each time.
  QString window() const {
    for (const QString& id : display_.visibleWindows())
      if (display_.xdotool({QStringLiteral("getwindowname"), id}).value(0) == QLatin1String("Korvex")) return id;
    return {};
  }
  bool waitForWindow() const {
    return kxt::waitUntil([&] { return !window().isEmpty() || process_.state() == QProcess::NotRunning; }, 120000) &&
           process_.state() != QProcess::NotRunning;
  }
  void click(QPoint at) const { display_.click(window(), at); }
  // The files the running program has mapped, from /proc (empty when that cannot be read).
  QString mappedFiles() const {
    QFile maps(QStringLiteral("/proc/%1/maps").arg(process_.processId()));
    return maps.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(maps.readAll()) : QString();
  }
  // Menu, then Exit, as the user closes the window; true when the process ended with code 0.
  bool exitThroughTheMenu(const Spots& spots) {
    const QStringList before = display_.visibleWindows();
    QString popup;
    // A click that comes while the window is still busy starting may be lost: click again
    // until the menu shows.
    kxt::repeatUntil([&] { click(spots.menu); },
                     [&] {
                       for (const QString& id : display_.visibleWindows())
                         if (!before.contains(id) && id != window()) popup = id;
                       return !popup.isEmpty();
                     },
                     10000, 6);
    if (popup.isEmpty()) return false;
    display_.click(popup, spots.exitInMenu);
    return process_.waitForFinished(60000) && process_.exitStatus() == QProcess::NormalExit && process_.exitCode() == 0;
  }

 private:
  const VirtualDisplay& display_;
  QProcess process_;
};

bool probes(const QString& media) {
  QProcess p;
  p.start(QStringLiteral("ffprobe"), {QStringLiteral("-v"), QStringLiteral("error"), media});
  return p.waitForFinished(30000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

}  // namespace

// The installed tree belongs to someone else and cannot be written: the settings go to the
// per-user file, the next start reads them, and a clip handed over as by "Open with" is queued.
TEST_F(Installed, RunsFromTheReadOnlyTreeWithPerUserSettingsAndOpensAClip) {
  if (QStandardPaths::findExecutable(QStringLiteral("Xvfb")).isEmpty() ||
      QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty())
    GTEST_SKIP() << "Xvfb and xdotool are not installed";
  run(QStringLiteral("chmod"), {QStringLiteral("-R"), QStringLiteral("a-w"), programDir()});
  const QStringList before = snapshot(programDir());
  const QString home = scratch(QStringLiteral("home"));
  const QString media = scratch(QStringLiteral("media"));
  const QString clip = media + QStringLiteral("clip one.mov");
  ASSERT_TRUE(kxt::makeClip(clip, 1.0));
  if (::geteuid() == 0) ::chown(QFile::encodeName(clip).constData(), kNobody, kNobody);
  const Spots spots = spotsFor(clip);
  const QString perUser = home + QStringLiteral("xdg/korvex/KorvexSet.cfg");
  const QString shipped = programDir() + QStringLiteral("ConvertConfig/KorvexSet.cfg");

  const kx::RawTextLines lines = kx::readRawTextLines(shipped);
  ASSERT_TRUE(lines.ok);
  const QByteArray changed = "\xEF\xBB\xBF" + kx::buildSettingsBytes(lines.lines, {false, false, 1, QString(), {}});

  VirtualDisplay display;
  ASSERT_FALSE(display.name.isEmpty());
  const QString link = prefix() + QStringLiteral("/bin/korvex");
  {
    InstalledKorvex korvex(display, link, home, clip);
    ASSERT_TRUE(korvex.waitForWindow());
    // Nothing of the window draws through OpenGL, and no OpenGL driver is loaded for it (the
    // browser engine would have one loaded at start); seen where /proc lets the test look.
    const QString mapped = korvex.mappedFiles();
    EXPECT_FALSE(mapped.contains(QStringLiteral("libGLX_")) || mapped.contains(QStringLiteral("_dri.so")))
        << mapped.toStdString();
    // Nor is the help page's browser engine, until the help tab is opened.
    EXPECT_FALSE(mapped.contains(QStringLiteral("libkorvex-help.so")) ||
                 mapped.contains(QStringLiteral("libQt6WebEngineCore")))
        << mapped.toStdString();
    // Entering and leaving the packaging tab saves: the first save makes the per-user copy.
    // Clicks that come while the window is still busy starting may be lost, so this repeats
    // until the file is there; from then on the window takes every click.
    ASSERT_TRUE(kxt::repeatUntil(
        [&] {
          korvex.click(spots.packagingTab);
          korvex.click(spots.mediaTab);
        },
        [&] { return QFileInfo::exists(perUser); }, 5000, 24));
    // Automatic detection off, back to the media tab: saved again on leaving.
    korvex.click(spots.packagingTab);
    korvex.click(spots.autoDetection);
    korvex.click(spots.mediaTab);
    EXPECT_TRUE(kxt::waitUntil([&] { return kxt::readAll(perUser) == changed; }, 60000));
    // The clip waits in the list: the first type that takes it converts it beside itself.
    korvex.click(spots.firstType);
    korvex.click(spots.change);
    EXPECT_TRUE(kxt::waitUntil(
        [&] {
          const QStringList made = QDir(media).entryList({QStringLiteral("clip one_*")}, QDir::Files);
          return !made.isEmpty() && probes(media + made.first());
        },
        120000));
    // The help tab loads the help module from the program's folder.
    EXPECT_TRUE(kxt::repeatUntil([&] { korvex.click(spots.helpTab); },
                                 [&] { return korvex.mappedFiles().contains(QStringLiteral("libQt6WebEngineCore")); },
                                 10000, 3));
    EXPECT_TRUE(korvex.mappedFiles().contains(programDir() + QStringLiteral("libkorvex-help.so")));
    EXPECT_TRUE(korvex.exitThroughTheMenu(spots));
  }
  EXPECT_EQ(kxt::readAll(perUser), changed);
  EXPECT_EQ(snapshot(programDir()), before);

  // The next start reads the per-user file: its values come back unchanged at closing.
  const QByteArray own =
      "\xEF\xBB\xBF"
      "Usb_Key_Protection_Flg=ON\r\nStream_Protection_Flg=ON\r\nSavePath_Type=3\r\n"
      "SavePath_Value=/media/mine\r\n";
  kxt::writeFile(perUser, own);
  {
    InstalledKorvex korvex(display, link, home, clip);
    ASSERT_TRUE(korvex.waitForWindow());
    EXPECT_TRUE(korvex.exitThroughTheMenu(spots));
  }
  EXPECT_EQ(kxt::readAll(perUser), own);
  EXPECT_EQ(snapshot(programDir()), before);
}
