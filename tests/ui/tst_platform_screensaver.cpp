// Idle inhibition over D-Bus, against a small screen saver service of the test's own on a private
// session bus (ctest runs this program under dbus-run-session), and the idle timer's contract.

#include "tests/ui/support/UiTest.h"
#include "ui/platform/IdleTimer.h"
#include "ui/platform/ScreenSaverInhibitor.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QTest>

using namespace ui::platform;

namespace {

// The service's side of org.freedesktop.ScreenSaver, as much as inhibition needs.
class FakeScreenSaver : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.ScreenSaver")
public:
    // Each call the service receives is appended as one line of text in arrival order, so a test
    // can compare the exact sequence that crossed the bus.
    QStringList calls;
    // Inhibit pre-increments this, so the first cookie handed out is 42, which the tests expect. A
    // second Inhibit on the same service object would answer 43.
    quint32 nextCookie = 41;

public slots:
    // ExportAllSlots exposes this public slot as a D-Bus method. The returned cookie becomes the
    // method's reply.
    quint32 Inhibit(const QString& application, const QString& reason)
    {
        calls << QStringLiteral("Inhibit %1 (%2)").arg(application, reason);
        return ++nextCookie;
    }
    // The cookie is recorded, so a test can check that the inhibitor released the same cookie it
    // was given.
    void UnInhibit(quint32 cookie) { calls << QStringLiteral("UnInhibit %1").arg(cookie); }
};

// This names the separate connection that carries the service. Cleanup reopens that connection by
// this name to unregister the service and disconnect it.
const QString serviceConnection = QStringLiteral("fake-screensaver");

}  // namespace

class PlatformScreenSaverTest : public QObject {
    Q_OBJECT
    ui::test::UiTest fixture;
    FakeScreenSaver* service = nullptr;

    // Checks that the environment variable marking a private session bus is set and that the
    // session bus is connected. Only after this does a test register the service name.
    void requirePrivateBus()
    {
        if (!qEnvironmentVariableIsSet("VEILTEXT_PRIVATE_SESSION_BUS")) {
            QSKIP("needs a private session bus: run through ctest (dbus-run-session)");
        }
        QVERIFY(QDBusConnection::sessionBus().isConnected());
    }

    // Puts the service on the bus under its well-known name, on a connection of its own.
    void startService()
    {
        // The service gets its own named connection, distinct from the session bus connection the
        // inhibitor uses. Its calls therefore pass through the bus daemon like a real service's
        // calls.
        QDBusConnection bus = QDBusConnection::connectToBus(QDBusConnection::SessionBus, serviceConnection);
        QVERIFY(bus.isConnected());
        service = new FakeScreenSaver;
        // Registers the object at the path the inhibitor calls. Without ExportAllSlots, Inhibit
        // and UnInhibit would not be callable.
        QVERIFY(bus.registerObject(ScreenSaverInhibitor::path, service, QDBusConnection::ExportAllSlots));
        // Claims the well-known name the inhibitor sends to. Until this succeeds, calls find no
        // service.
        QVERIFY(bus.registerService(ScreenSaverInhibitor::service));
    }

private slots:
    void initTestCase() { fixture.setUpProgram(); }
    void init() { fixture.setUpTest(); }
    void cleanup()
    {
        // Only tests that called startService have a service to remove. Removing it, deleting it
        // and disconnecting means the next test builds a fresh service whose first cookie is again
        // 42.
        if (service != nullptr) {
            // Constructing a connection from a name refers to the already open connection made in
            // startService.
            QDBusConnection bus(serviceConnection);
            bus.unregisterService(ScreenSaverInhibitor::service);
            bus.unregisterObject(ScreenSaverInhibitor::path);
            delete service;
            service = nullptr;
            QDBusConnection::disconnectFromBus(serviceConnection);
        }
        fixture.tearDownTest();
    }

    // Two inhibit calls made before the reply arrives must produce a single Inhibit call. A third
    // call made while the cookie is held sends nothing. uninhibit then clears the cookie at once
    // and sends UnInhibit 42.
    void inhibitKeepsTheCookieAndReleasesIt()
    {
        requirePrivateBus();
        startService();
        ScreenSaverInhibitor inhibitor;
        inhibitor.inhibit(QStringLiteral("exporting"));
        inhibitor.inhibit(QStringLiteral("exporting"));  // held or on its way: not sent again
        // The reply arrives through the event loop, so the test waits for the cookie instead of
        // checking it right away.
        QTRY_VERIFY(inhibitor.cookie().has_value());
        QCOMPARE(*inhibitor.cookie(), 42u);
        inhibitor.inhibit(QStringLiteral("exporting"));
        inhibitor.uninhibit();
        // The cookie is cleared synchronously, even though the UnInhibit call reaches the service
        // later.
        QVERIFY(!inhibitor.cookie().has_value());
        QTRY_COMPARE(service->calls, (QStringList{"Inhibit Veiltext (exporting)", "UnInhibit 42"}));
    }

    // An uninhibit made while the Inhibit reply is outstanding leaves the inhibitor pending. When
    // cookie 42 arrives, the inhibitor releases it straight away instead of keeping it.
    void releaseAskedForBeforeTheCookieCameIsSentWhenItComes()
    {
        requirePrivateBus();
        startService();
        ScreenSaverInhibitor inhibitor;
        inhibitor.inhibit(QStringLiteral("r"));
        inhibitor.uninhibit();  // the answer to Inhibit has not come yet
        QVERIFY(inhibitor.isPending());
        QTRY_VERIFY(!inhibitor.isPending());
        QVERIFY(!inhibitor.cookie().has_value());
        QTRY_COMPARE(service->calls.size(), 2);
        QCOMPARE(service->calls.last(), QStringLiteral("UnInhibit 42"));
    }

    // Destroying an inhibitor that holds a cookie must send UnInhibit. The wait comes after the
    // scope because the call is delivered asynchronously.
    void droppedInhibitorReleasesWhatItHolds()
    {
        requirePrivateBus();
        startService();
        {
            ScreenSaverInhibitor inhibitor;
            inhibitor.inhibit(QStringLiteral("r"));
            QTRY_VERIFY(inhibitor.cookie().has_value());
        }
        QTRY_COMPARE(service->calls.size(), 2);
        QCOMPARE(service->calls.last(), QStringLiteral("UnInhibit 42"));
    }

    // No service was started, so the name is absent from the bus. The failed call still ends the
    // pending state, leaves no cookie, and makes a later uninhibit a no-op.
    void noServiceOnTheBusMeansNothingHeldAndNoError()
    {
        requirePrivateBus();
        ScreenSaverInhibitor inhibitor;
        inhibitor.inhibit(QStringLiteral("r"));
        QTRY_VERIFY(!inhibitor.isPending());
        QVERIFY(!inhibitor.cookie().has_value());
        inhibitor.uninhibit();
        QVERIFY(!inhibitor.isPending());
    }

    // This connection was never opened, so inhibit must return without pending anything. No
    // private bus check is needed here.
    void noBusMeansNothingAtAll()
    {
        ScreenSaverInhibitor inhibitor(QDBusConnection(QStringLiteral("never-connected")));
        inhibitor.inhibit(QStringLiteral("r"));
        QVERIFY(!inhibitor.isPending());
        QVERIFY(!inhibitor.cookie().has_value());
        inhibitor.uninhibit();
    }

    // The shared timer forwards only changes. Two identical setDisabled calls in a row reach the
    // fixture's fake once, giving exactly inhibit then uninhibit.
    void idleTimerInhibitsOncePerDisabling()
    {
        IdleTimer& timer = IdleTimer::shared();
        auto& fake = fixture.fakes->idleInhibitor;
        timer.setDisabled(true);
        timer.setDisabled(true);
        QVERIFY(timer.isDisabled());
        QVERIFY(!fake.lastReason.isEmpty());
        timer.setDisabled(false);
        timer.setDisabled(false);
        QCOMPARE(fake.calls, (QStringList{"inhibit", "uninhibit"}));
        // A held inhibition moves to an inhibitor installed meanwhile.
        ui::test::FakeIdleInhibitor other;
        timer.setDisabled(true);
        // Installing another inhibitor while disabled releases on the old one and inhibits on the
        // new one.
        timer.install(&other);
        QCOMPARE(fake.calls, (QStringList{"inhibit", "uninhibit", "inhibit", "uninhibit"}));
        QCOMPARE(other.calls, QStringList{"inhibit"});
        timer.setDisabled(false);
        // Reinstalling the fixture's fake after re-enabling moves nothing to it, and it leaves
        // later tests with the fake in place.
        timer.install(&fake);
        QCOMPARE(other.calls, (QStringList{"inhibit", "uninhibit"}));
    }

    void idleTimerReachesTheSessionBus()
    {
        requirePrivateBus();
        startService();
        IdleTimer& timer = IdleTimer::shared();
        // Per the test's own note, a null install selects the real inhibitor that goes over the
        // session bus.
        timer.install(nullptr);  // the real one, over the session bus
        timer.setDisabled(true);
        QTRY_COMPARE(service->calls.size(), 1);
        QVERIFY(service->calls.first().startsWith(QStringLiteral("Inhibit Veiltext")));
        timer.setDisabled(false);
        QTRY_COMPARE(service->calls.size(), 2);
        QCOMPARE(service->calls.last(), QStringLiteral("UnInhibit 42"));
    }
};

// QTEST_MAIN builds the application object and runs each private slot, wrapping each test function
// in init and cleanup.
QTEST_MAIN(PlatformScreenSaverTest)
#include "tst_platform_screensaver.moc"
