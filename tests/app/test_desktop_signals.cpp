#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDir>
#include <QPlainTextEdit>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeWidget>
#include <QVariantMap>

#include "packaging/PackagingHarness.h"
#include "pdf/PdfTab.h"
#include "platform/linux/DBusDesktopSignals.h"
#include "support/PrivateBus.h"
#include "support/WindowHarness.h"

using kxt::PrivateBus;
using kxt::ScopedVariable;
using kxt::Window;

namespace {

const QString kEntryInterface = QStringLiteral("com.canonical.Unity.LauncherEntry");
const QString kNotifyPath = QStringLiteral("/org/freedesktop/Notifications");
const QString kNotifyInterface = QStringLiteral("org.freedesktop.Notifications");

// The desktop's side on the private bus: what a dock reads of the launcher-entry signals,
// and a notification service that records its calls.
class FakeDesktop : public QObject {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")

 public:
  struct Update {
    QString app;
    double progress = 0;
    bool progressVisible = false;
    qint64 count = 0;
    bool countVisible = false;
  };
  struct Notice {
    QString app;
    QString icon;
    QString summary;
    QString body;
    QStringList actions;
    QVariantMap hints;
    uint id = 0;
  };

  FakeDesktop(const QString& address, bool withNotifications)
      : bus_(QDBusConnection::connectToBus(address, QStringLiteral("fake-desktop"))) {
    bus_.connect(QString(), QString(), kEntryInterface, QStringLiteral("Update"), this,
                 SLOT(entryUpdate(QString, QVariantMap)));
    if (withNotifications) {
      bus_.registerObject(kNotifyPath, this, QDBusConnection::ExportAllSlots);
      bus_.registerService(QStringLiteral("org.freedesktop.Notifications"));
    }
    // A call answered by the bus: the match rule and the name are in place before a run.
    bus_.call(QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.DBus"),
                                             QStringLiteral("/org/freedesktop/DBus"),
                                             QStringLiteral("org.freedesktop.DBus"), QStringLiteral("GetId")));
  }
  ~FakeDesktop() override { QDBusConnection::disconnectFromBus(QStringLiteral("fake-desktop")); }
  bool connected() const { return bus_.isConnected(); }

  // The user clicks a notice.
  void click(uint id) {
    QDBusMessage m = QDBusMessage::createSignal(kNotifyPath, kNotifyInterface, QStringLiteral("ActionInvoked"));
    m << id << QStringLiteral("default");
    bus_.send(m);
  }
  bool cleared() const { return !updates.isEmpty() && !updates.last().progressVisible; }

  QList<Update> updates;
  QList<Notice> notices;

 public Q_SLOTS:
  uint Notify(const QString& app, uint, const QString& icon, const QString& summary, const QString& body,
              const QStringList& actions, const QVariantMap& hints, int) {
    notices << Notice{app, icon, summary, body, actions, hints, uint(notices.size() + 41)};
    return notices.last().id;
  }
  QStringList GetCapabilities() { return {QStringLiteral("actions"), QStringLiteral("body")}; }

 private Q_SLOTS:
  void entryUpdate(const QString& app, const QVariantMap& p) {
    updates << Update{app, p.value(QStringLiteral("progress")).toDouble(),
                      p.value(QStringLiteral("progress-visible")).toBool(),
                      p.value(QStringLiteral("count")).toLongLong(), p.value(QStringLiteral("count-visible")).toBool()};
  }

 private:
  QDBusConnection bus_;
};

// Another window takes the focus, as when the user works elsewhere during a run.
struct OtherWindow {
  explicit OtherWindow(QWidget* korvex) {
    other.resize(200, 100);
    other.show();
    other.activateWindow();
    EXPECT_TRUE(kxt::waitUntil([&] { return !korvex->isActiveWindow() && other.isActiveWindow(); }, 10000));
  }
  QWidget other;
};

// Every update is for Korvex's entry; while a run works the entry shows a share that never
// falls and a waiting count that never rises, and the last update takes both away. A run that
// pauses after its last file shows the whole share before that.
void expectRisingProgressEndingCleared(const QList<FakeDesktop::Update>& updates, qint64 firstCount,
                                       bool pausesAtTheEnd = true) {
  ASSERT_GE(updates.size(), 2);
  for (const auto& u : updates) EXPECT_EQ(u.app, QStringLiteral("application://korvex.desktop"));
  const FakeDesktop::Update& last = updates.last();
  EXPECT_FALSE(last.progressVisible);
  EXPECT_FALSE(last.countVisible);
  EXPECT_EQ(last.progress, 0);
  EXPECT_EQ(updates.first().count, firstCount);
  EXPECT_EQ(updates.first().progress, 0);
  for (qsizetype i = 0; i + 1 < updates.size(); ++i) {
    const FakeDesktop::Update& u = updates[i];
    EXPECT_TRUE(u.progressVisible) << i;
    EXPECT_EQ(u.countVisible, u.count > 0) << i;
    if (i > 0) {
      EXPECT_GE(u.progress, updates[i - 1].progress) << i;
      EXPECT_LE(u.count, updates[i - 1].count) << i;
    }
  }
  if (pausesAtTheEnd) {
    EXPECT_DOUBLE_EQ(updates[updates.size() - 2].progress, 1.0);
  }
}

const QByteArray kSlowCatalogue =
    "[slow]\nCONV_TYPE=Audio\nCONV_ID=3\nLIST_MENU=Slow\nExe=FFMPeg.exe\ninput_format=.wav\n"
    "Parameter=-re -i \"%1\" \"%2.mp3\"\n";

}  // namespace

TEST(DesktopSignals, SessionBusAddress) {
  QTemporaryDir withSocket;
  kxt::writeFile(withSocket.path() + QStringLiteral("/bus"), "");
  QTemporaryDir without;
  const struct {
    QByteArray variable;
    QString runtimeDir;
    QString address;
  } cases[] = {
      {"unix:path=/tmp/x", withSocket.path(), QStringLiteral("unix:path=/tmp/x")},
      {"", withSocket.path(), QStringLiteral("unix:path=") + withSocket.path() + QStringLiteral("/bus")},
      {"", without.path(), QString()},
      {"", QString(), QString()},
      {"", QStringLiteral("/run/user/1 a,b=ü"), QString()},
  };
  for (const auto& c : cases)
    EXPECT_EQ(kx::DBusDesktopSignals::sessionBusAddress(c.variable, c.runtimeDir), c.address) << c.variable.data();

  // A runtime folder with blanks and other signs in its name is written as an address value.
  QTemporaryDir parent;
  const QString odd = parent.path() + QStringLiteral("/run 1,ü=");
  kxt::writeFile(odd + QStringLiteral("/bus"), "");
  EXPECT_EQ(kx::DBusDesktopSignals::sessionBusAddress("", odd),
            QStringLiteral("unix:path=") + parent.path() + QStringLiteral("/run%201%2c%c3%bc%3d/bus"));
}

TEST(DesktopSignals, MediaRunShowsRisingProgressAndOneNoticeWhenTheWindowIsNotActive) {
  PrivateBus bus;
  ASSERT_TRUE(bus.ok());
  FakeDesktop desktop(bus.address, true);
  ASSERT_TRUE(desktop.connected());
  kx::DBusDesktopSignals sender;
  Window w;
  w.platform.desktop = &sender;
  w.folder.writeConfig(QStringLiteral("KorvexParameter.cfg"), kSlowCatalogue);
  const QString first = w.folder.path(QStringLiteral("in/first.wav"));
  const QString broken = w.folder.path(QStringLiteral("in/broken.wav"));
  const QString last = w.folder.path(QStringLiteral("in/last.wav"));
  ASSERT_TRUE(kxt::makeClip(first, 2, false));
  kxt::writeFile(broken, "not a sound");
  ASSERT_TRUE(kxt::makeClip(last, 1, false));
  TForm4& f = w.start();
  w.chooseType(w.typeRow(QStringLiteral("3")));  // reads at native speed
  w.drop(kxt::ListView2(f.TabSheet1)->viewport(), {first, broken, last});
  OtherWindow elsewhere(&f);

  kxt::runToEnd(*f.TabSheet1);
  EXPECT_EQ(w.waitingRows(2), QStringList({"Skip", "Finished", "Finished"}));  // dropped in name order
  ASSERT_TRUE(kxt::waitUntil([&] { return desktop.cleared() && desktop.notices.size() == 1; }, 20000));

  expectRisingProgressEndingCleared(desktop.updates, 2);
  // The running file's share showed between the file boundaries (thirds of the run).
  EXPECT_TRUE(std::any_of(desktop.updates.begin(), desktop.updates.end(), [](const FakeDesktop::Update& u) {
    const double thirds = u.progress * 3;
    return std::abs(thirds - std::round(thirds)) > 0.01;
  }));

  const FakeDesktop::Notice& n = desktop.notices.first();
  EXPECT_EQ(n.summary, QStringLiteral("Video / Audio: finished"));
  EXPECT_EQ(n.body, QStringLiteral("Finished: 2, failed: 1"));
  EXPECT_EQ(n.app, QStringLiteral("Korvex"));
  EXPECT_EQ(n.icon, QStringLiteral("korvex"));
  EXPECT_EQ(n.actions.value(0), QStringLiteral("default"));
  EXPECT_EQ(n.hints.value(QStringLiteral("desktop-entry")).toString(), QStringLiteral("korvex"));

  // A click on the notice brings Korvex's window to the front.
  desktop.click(n.id);
  EXPECT_TRUE(kxt::waitUntil([&] { return f.isActiveWindow(); }, 10000));
}

TEST(DesktopSignals, PdfRunNoticeInTheUsersLanguageOnlyWhenTheWindowIsNotActive) {
  PrivateBus bus;
  ASSERT_TRUE(bus.ok());
  FakeDesktop desktop(bus.address, true);
  ASSERT_TRUE(desktop.connected());
  kx::DBusDesktopSignals sender;
  Window w(true, QStringLiteral("JPN"));
  w.platform.desktop = &sender;
  TForm4& f = w.start();
  // One PDF after the other: the entry shows the whole run before the pause after the last one.
  f.st.GlobalInf->SetPDF_Files_At_Once(QStringLiteral("1"));
  f.PageControl1->setCurrentIndex(1);
  PdfTab* tab = f.TabSheet2;
  kxt::raPdf72(tab)->setChecked(true);
  const auto pdf = [&](const QString& name, int pages) {
    const QString path = w.folder.path(QStringLiteral("docs/") + name);
    EXPECT_TRUE(kxt::makePdf(path, pages)) << name.toStdString();
    return path;
  };
  const auto states = [&] {
    QStringList out;
    for (int i = 0; i < kxt::rowCount(kxt::pdfListView(tab)); ++i) out << kxt::cellText(kxt::pdfListView(tab), i, 2);
    return out;
  };

  // While the user looks at the window, the entry shows the run and no notice comes.
  w.drop(kxt::pdfListView(tab)->viewport(), {pdf(QStringLiteral("Seen.pdf"), 2)});
  ASSERT_TRUE(kxt::waitUntil([&] { return f.isActiveWindow(); }, 10000));
  kxt::runToEnd(*tab);
  EXPECT_EQ(states(), QStringList({"Finished"}));
  ASSERT_TRUE(kxt::waitUntil([&] { return desktop.cleared(); }, 20000));
  expectRisingProgressEndingCleared(desktop.updates, 0);
  desktop.updates.clear();

  const QString bad = w.folder.path(QStringLiteral("docs/Bad.pdf"));
  kxt::writeFile(bad, "%PDF-1.4 not really");
  w.drop(kxt::pdfListView(tab)->viewport(),
         {pdf(QStringLiteral("Three.pdf"), 3), bad, pdf(QStringLiteral("Two.pdf"), 2)});
  OtherWindow elsewhere(&f);
  kxt::runToEnd(*tab);
  EXPECT_EQ(states(), QStringList({"Finished", "Skip", "Finished", "Finished"}));  // dropped in name order
  // The window's signals leave in order: a notice of the first run would come before this one.
  ASSERT_TRUE(kxt::waitUntil([&] { return desktop.cleared() && !desktop.notices.isEmpty(); }, 20000));
  expectRisingProgressEndingCleared(desktop.updates, 2);
  ASSERT_EQ(desktop.notices.size(), 1);
  EXPECT_EQ(desktop.notices.first().summary, QStringLiteral("PDF / 画像変換：処理が終わりました"));
  EXPECT_EQ(desktop.notices.first().body, QStringLiteral("完了：2件、失敗：1件"));
}

TEST(DesktopSignals, PackagingRunCountsWhatTheToolPackagedAndWhatFailed) {
  PrivateBus bus;
  ASSERT_TRUE(bus.ok());
  FakeDesktop desktop(bus.address, true);
  ASSERT_TRUE(desktop.connected());
  kx::DBusDesktopSignals sender;
  kxt::PackWindow w;
  w.platform.desktop = &sender;
  w.prepareMedium();
  w.setExitCodes("1\n0\n1\n");  // the second file fails
  TForm4& f = w.start();
  f.PageControl1->setCurrentIndex(2);
  for (const char* name : {"a.mp4", "b.pdf", "c.mp4"}) w.tab().addInputFile(w.input(QString::fromLatin1(name)));
  OtherWindow elsewhere(&f);
  kxt::runToEnd(w.tab());
  ASSERT_EQ(w.calls().size(), 3);
  ASSERT_TRUE(kxt::waitUntil([&] { return desktop.cleared() && !desktop.notices.isEmpty(); }, 20000));
  // The tool gives no progress of its own: the share moves from file to file.
  expectRisingProgressEndingCleared(desktop.updates, 2, false);
  ASSERT_EQ(desktop.notices.size(), 1);
  EXPECT_EQ(desktop.notices.first().summary, QStringLiteral("Protected Content: finished"));
  EXPECT_EQ(desktop.notices.first().body, QStringLiteral("Finished: 2, failed: 1"));
}

TEST(DesktopSignals, ClosingTheWindowMidRunClearsTheEntryWithoutANotice) {
  PrivateBus bus;
  ASSERT_TRUE(bus.ok());
  FakeDesktop desktop(bus.address, true);
  ASSERT_TRUE(desktop.connected());
  kx::DBusDesktopSignals sender;
  Window w;
  w.platform.desktop = &sender;
  w.folder.writeConfig(QStringLiteral("KorvexParameter.cfg"), kSlowCatalogue);
  const QString clip = w.folder.path(QStringLiteral("in/long.wav"));
  ASSERT_TRUE(kxt::makeClip(clip, 30, false));
  TForm4& f = w.start();
  w.chooseType(w.typeRow(QStringLiteral("3")));
  w.drop(kxt::ListView2(f.TabSheet1)->viewport(), {clip});
  OtherWindow elsewhere(&f);
  // Closed once the dock has shown part of the file.
  QTimer probe;
  QObject::connect(&probe, &QTimer::timeout, [&] {
    if (desktop.updates.isEmpty() || desktop.updates.last().progress <= 0) return;
    probe.stop();
    f.close();
  });
  probe.start(20);
  kxt::runToEnd(*f.TabSheet1);
  EXPECT_TRUE(w.platform.exited);
  ASSERT_TRUE(kxt::waitUntil([&] { return desktop.cleared(); }, 20000));
  // A notice sent now comes after anything the closed window sent: it is the only one.
  sender.notify(QStringLiteral("marker"), QString());
  ASSERT_TRUE(kxt::waitUntil([&] { return !desktop.notices.isEmpty(); }, 20000));
  EXPECT_EQ(desktop.notices.size(), 1);
  EXPECT_EQ(desktop.notices.first().summary, QStringLiteral("marker"));
  EXPECT_FALSE(desktop.updates.last().progressVisible);
}

TEST(DesktopSignals, AMissingBusOrNotificationServiceChangesNothingInARun) {
  QTemporaryDir nowhere;
  for (const bool withBus : {false, true}) {
    SCOPED_TRACE(withBus ? "a bus without a notification service" : "no bus");
    std::unique_ptr<PrivateBus> bus;
    std::unique_ptr<ScopedVariable> noBus;
    std::unique_ptr<FakeDesktop> desktop;
    if (withBus) {
      bus = std::make_unique<PrivateBus>();
      ASSERT_TRUE(bus->ok());
      desktop = std::make_unique<FakeDesktop>(bus->address, false);
    } else {
      noBus = std::make_unique<ScopedVariable>(
          "DBUS_SESSION_BUS_ADDRESS",
          QFile::encodeName(QStringLiteral("unix:path=") + nowhere.path() + QStringLiteral("/no-bus")));
    }
    kx::DBusDesktopSignals sender;
    Window w;
    w.platform.desktop = &sender;
    const QString clip = w.folder.path(QStringLiteral("in/clip.wav"));
    const QString broken = w.folder.path(QStringLiteral("in/broken.wav"));
    ASSERT_TRUE(kxt::makeClip(clip, 1, false));
    kxt::writeFile(broken, "not a sound");
    w.folder.writeConfig(QStringLiteral("KorvexParameter.cfg"), kSlowCatalogue);
    TForm4& f = w.start();
    // One file after the other: the entry shows the whole run before the pause after the last.
    f.st.GlobalInf->SetFFM_Files_At_Once(QStringLiteral("1"));
    w.chooseType(w.typeRow(QStringLiteral("3")));
    w.drop(kxt::ListView2(f.TabSheet1)->viewport(), {clip, broken});
    OtherWindow elsewhere(&f);
    kxt::runToEnd(*f.TabSheet1);

    EXPECT_EQ(w.waitingRows(2), QStringList({"Skip", "Finished"}));
    EXPECT_EQ(kxt::mLog(f.TabSheet1)->toPlainText().split(QLatin1Char('\n')),
              QStringList({"OK    clip.wav → clip.mp3", "NG    broken.wav"}));
    EXPECT_TRUE(QFileInfo(w.folder.root() + QStringLiteral("in/clip.mp3")).size() > 0);
    EXPECT_TRUE(w.dialogs.messages.isEmpty());
    EXPECT_TRUE(kxt::btnFFMChange(f.TabSheet1)->isEnabled());
    EXPECT_EQ(f.TabSheet1->session().FGIFState, QStringLiteral("3"));
    if (withBus) {
      // The dock still shows the run; the notice simply goes nowhere.
      ASSERT_TRUE(kxt::waitUntil([&] { return desktop->cleared(); }, 20000));
      expectRisingProgressEndingCleared(desktop->updates, 1);
    }
  }
}

#include "support/TabControls.h"
#include "test_desktop_signals.moc"
