/*
 * Tests the desktop file actions: showing a file in its folder over the session bus and opening
 * files through xdg-open. Fakes stand in for both sides: a file manager object on a private bus
 * records what it was asked to show, and a shell script earlier on PATH logs each argument and
 * exits with chosen codes. The tests check which fallbacks run, what path each is given, and when
 * cannotOpen fires.
 */
#include <gtest/gtest.h>

#include <QDBusConnection>
#include <QDBusMessage>
#include <QFile>
#include <QTemporaryDir>
#include <QUrl>

#include "platform/Platform.h"
#include "platform/linux/DBusDesktopFiles.h"
#include "support/PrivateBus.h"
#include "support/TestSupport.h"

using kxt::PrivateBus;
using kxt::ScopedVariable;

namespace {

// The file manager's side on the private bus: records what it was asked to show.
class FakeFileManager : public QObject {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "org.freedesktop.FileManager1")

 public:
  // Uses its own named connection to the private bus, so the registered object and service name
  // belong to that bus and not to the test's session bus.
  explicit FakeFileManager(const QString& address)
      : bus_(QDBusConnection::connectToBus(address, QStringLiteral("fake-file-manager"))) {
    bus_.registerObject(QStringLiteral("/org/freedesktop/FileManager1"), this, QDBusConnection::ExportAllSlots);
    // Registering the well-known name is what makes the fake reachable; the tests stop at once if
    // this fails.
    registered = bus_.registerService(QStringLiteral("org.freedesktop.FileManager1"));
  }
  // Drops the named connection, so the next test can create a connection under the same name.
  ~FakeFileManager() override { QDBusConnection::disconnectFromBus(QStringLiteral("fake-file-manager")); }

  bool registered = false;
  QList<QStringList> shown;

 public Q_SLOTS:
  // Each call appends one list of URIs; the second argument is ignored.
  void ShowItems(const QStringList& uris, const QString&) { shown << uris; }

 private:
  QDBusConnection bus_;
};

// xdg-open on the PATH that writes down what it was given, and ends with `fileExit` for a file
// and `folderExit` for a folder (3: no handler for it).
struct FakeOpener {
  explicit FakeOpener(int fileExit = 0, int folderExit = 0) {
    const QString script = dir.path() + QStringLiteral("/xdg-open");
    // The script appends $1 to the log before it exits, so a failed open is logged as well; a
    // directory argument exits with folderExit and anything else with fileExit.
    kxt::writeFile(script, "#!/bin/sh\nprintf '%s\\n' \"$1\" >> \"" + QFile::encodeName(log()) + "\"\n" +
                               "[ -d \"$1\" ] && exit " + QByteArray::number(folderExit) + "\nexit " +
                               QByteArray::number(fileExit) + "\n");
    QFile::setPermissions(script, QFile::permissions(script) | QFileDevice::ExeOwner);
    // The script's folder goes in front of the existing PATH, so the fake is found before any real
    // xdg-open.
    path = std::make_unique<ScopedVariable>("PATH", QFile::encodeName(dir.path()) + ":" + qgetenv("PATH"));
  }
  QString log() const { return dir.path() + QStringLiteral("/opened.txt"); }
  QStringList opened() const {
    return QString::fromUtf8(kxt::readAll(log())).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
  }
  QTemporaryDir dir;
  std::unique_ptr<ScopedVariable> path;
};

}  // namespace

TEST(DesktopFiles, ShowInFolderAsksTheFileManagerForTheFile) {
  PrivateBus bus;
  ASSERT_TRUE(bus.ok());
  FakeFileManager manager(bus.address);
  ASSERT_TRUE(manager.registered);
  FakeOpener opener;
  QTemporaryDir out;
  // The space, the non-ASCII letter and the '#' check URI encoding; an unencoded '#' would start a
  // URL fragment.
  const QString file = out.path() + QStringLiteral("/a clip ü#1.mp3");
  kxt::writeFile(file, "output");

  kx::DBusDesktopFiles files;
  files.showInFolder(file);
  ASSERT_TRUE(kxt::waitUntil([&] { return !manager.shown.isEmpty(); }, 20000));
  ASSERT_EQ(manager.shown.size(), 1);
  // The fully encoded file URI, which must turn back into the same local path.
  EXPECT_EQ(manager.shown.first(), QStringList({QUrl::fromLocalFile(file).toString(QUrl::FullyEncoded)}));
  EXPECT_EQ(QUrl(manager.shown.first().first()).toLocalFile(), file);
  // A call the file manager answered opens nothing else.
  files.showInFolder(file);
  ASSERT_TRUE(kxt::waitUntil([&] { return manager.shown.size() == 2; }, 20000));
  // The second call is awaited first, so an xdg-open fallback would have had time to be logged.
  EXPECT_TRUE(opener.opened().isEmpty());
}

TEST(DesktopFiles, WithoutAFileManagerTheFolderIsOpened) {
  QTemporaryDir out;
  const QString file = out.path() + QStringLiteral("/clip.mp3");
  kxt::writeFile(file, "output");
  // With a bus that has no FileManager1 service, and with no bus address at all, both must end
  // with the file's parent folder being opened.
  for (const bool withBus : {true, false}) {
    FakeOpener opener;
    std::unique_ptr<PrivateBus> bus;
    std::unique_ptr<ScopedVariable> noBus, noRuntime;
    if (withBus) {
      bus = std::make_unique<PrivateBus>();
      ASSERT_TRUE(bus->ok());
    } else {
      // Emptying the bus address and the runtime folder leaves no session bus to connect to.
      noBus = std::make_unique<ScopedVariable>("DBUS_SESSION_BUS_ADDRESS", "");
      noRuntime = std::make_unique<ScopedVariable>("XDG_RUNTIME_DIR", "");
    }
    kx::DBusDesktopFiles files;
    files.showInFolder(file);
    ASSERT_TRUE(kxt::waitUntil([&] { return !opener.opened().isEmpty(); }, 20000)) << withBus;
    EXPECT_EQ(opener.opened(), QStringList({out.path()})) << withBus;
  }
}

// A file goes to the desktop's handler; without one its folder is opened, and when nothing
// opens even the folder, that is told with the file's path.
TEST(DesktopFiles, OpenFallsBackToTheFolderAndSaysWhenNothingOpens) {
  QTemporaryDir out;
  // The leading dash must still reach the opener as the first argument, unchanged.
  const QString file = out.path() + QStringLiteral("/-a clip.mp3");
  kxt::writeFile(file, "output");
  const struct {
    const char* what;
    int fileExit, folderExit;
    QStringList opened;
    bool told;
  } cases[] = {
      {"a handler takes the file", 0, 0, {file}, false},
      {"no handler for the file", 3, 0, {file, out.path()}, false},
      {"nothing opens either", 3, 4, {file, out.path()}, true},
  };
  for (const auto& c : cases) {
    FakeOpener opener(c.fileExit, c.folderExit);
    kx::DBusDesktopFiles files;
    QStringList told;
    QObject::connect(&files, &kx::DesktopFiles::cannotOpen, [&](const QString& path) { told << path; });
    files.open(file);
    ASSERT_TRUE(kxt::waitUntil([&] { return opener.opened().size() >= c.opened.size(); }, 20000)) << c.what;
    if (c.told) ASSERT_TRUE(kxt::waitUntil([&] { return !told.isEmpty(); }, 20000)) << c.what;
    // Only waits 300 ms, so any late extra call is logged before the checks.
    kxt::waitUntil([] { return false; }, 300);  // nothing more comes
    EXPECT_EQ(opener.opened(), c.opened) << c.what;
    EXPECT_EQ(told, c.told ? QStringList{file} : QStringList{}) << c.what;
  }
  // No xdg-open at all, for Open and for Show in folder without a file manager.
  QTemporaryDir empty;
  // PATH now points only at an empty folder, so no xdg-open can be found; with no bus either, both
  // calls must end in cannotOpen.
  ScopedVariable noPath("PATH", QFile::encodeName(empty.path()));
  ScopedVariable noBus("DBUS_SESSION_BUS_ADDRESS", "");
  ScopedVariable noRuntime("XDG_RUNTIME_DIR", "");
  kx::DBusDesktopFiles files;
  QStringList told;
  QObject::connect(&files, &kx::DesktopFiles::cannotOpen, [&](const QString& path) { told << path; });
  files.open(file);
  files.showInFolder(file);
  // cannotOpen is queued and not emitted during the call, so nothing has arrived yet.
  EXPECT_TRUE(told.isEmpty());  // told after the call, never inside it
  ASSERT_TRUE(kxt::waitUntil([&] { return told.size() == 2; }, 20000));
  EXPECT_EQ(told, QStringList({file, file}));
}

TEST(DesktopFiles, ThePlatformsFilesCanBeReplaced) {
  struct Recording : kx::DesktopFiles {
    QStringList calls;
    void open(const QString& path) override { calls << QStringLiteral("open ") + path; }
    void showInFolder(const QString& path) override { calls << QStringLiteral("show ") + path; }
  };
  struct TestPlatform : kx::Platform {
    // desktopFiles() is const but returns a non-const reference, so the recording member has to be
    // mutable.
    mutable Recording files;
    kx::DesktopFiles& desktopFiles() const override { return files; }
  };
  TestPlatform platform;
  // The calls go through the base class reference, so the overridden virtual methods are the ones
  // used.
  const kx::Platform& p = platform;
  p.desktopFiles().showInFolder(QStringLiteral("/out/a.mp3"));
  p.desktopFiles().open(QStringLiteral("/out/a.mp3"));
  EXPECT_EQ(platform.files.calls, QStringList({QStringLiteral("show /out/a.mp3"), QStringLiteral("open /out/a.mp3")}));
}

#include "test_desktop_files.moc"
