// The device description (idiom, version, dark style) as the screens show it, and screen-reader
// announcements.

#include "tests/ui/support/MainWindow.h"
#include "tests/ui/support/UiTest.h"
#include "ui/platform/Accessibility.h"
#include "ui/platform/Alert.h"
#include "ui/platform/Device.h"
#include "ui/platform/Font.h"
#include "ui/platform/Screen.h"
#include "ui/screens/main/FirstViewController.h"

#include <QApplication>
#include <QPalette>
#include <QScopeGuard>
#include <QTest>

using ui::test::mainWindow;
using ui::test::screenOf;
using namespace ui::platform;
using ui::screens::FirstViewController;

class PlatformDeviceTest : public QObject {
    Q_OBJECT
    ui::test::UiTest fixture;

    // The main screen, shown, with its first appearance behind it.
    std::unique_ptr<FirstViewController> mainScreen()
    {
        auto screen = std::make_unique<FirstViewController>();
        screenOf(screen.get()).screenState().firstAppearanceDone();
        Screen::main()->applicationWindow()->setRootViewController(screen.get());
        fixture.settle();
        return screen;
    }

private slots:
    void initTestCase() { fixture.setUpProgram(); }
    void init() { fixture.setUpTest(); }
    void cleanup()
    {
        fixture.tearDownTest();
        Screen::main()->applicationWindow()->setRootViewController(nullptr);
    }

    // The desktop window is laid out as a phone's, with the looks the screens give from system
    // version 13 on.
    void desktopIsAPhone()
    {
        std::unique_ptr<FirstViewController> screen = mainScreen();
        QCOMPARE(pointsOf(mainWindow(screen.get()).unencCounterLabel()->font()), 16.0);
        QCOMPARE(pointsOf(mainWindow(screen.get()).encCounterLabel()->font()), 16.0);
        const auto restore = qScopeGuard([saved = QApplication::palette()] { QApplication::setPalette(saved); });
        for (const bool dark : {false, true}) {
            QPalette palette = QApplication::palette();
            palette.setColor(QPalette::Window, dark ? QColor(0x20, 0x20, 0x20) : QColor(0xEF, 0xEF, 0xEF));
            palette.setColor(QPalette::Text, dark ? QColor(0xF0, 0xF0, 0xF0) : QColor(0x10, 0x10, 0x10));
            QApplication::setPalette(palette);
            // A text in step shows in the palette's label colour, light on a dark palette (not black).
            screen->cleanOnButtonPressed();
            QCOMPARE(mainWindow(screen.get()).encryptedTextView()->palette().color(QPalette::Text),
                     palette.color(QPalette::Text));
            // The wait dialog's spinner: white on a dark palette, grey on a light one.
            screenOf(screen.get()).screenMessages().showWaitDialog();
            fixture.settle();
            auto* spinner = Screen::main()->findChild<ActivityIndicator*>(QStringLiteral("waitSpinner"));
            QVERIFY(spinner != nullptr);
            QVERIFY(spinner->isVisible());
            QCOMPARE(spinner->style(), dark ? ActivityIndicator::Style::White : ActivityIndicator::Style::Gray);
            screenOf(screen.get()).screenMessages().dismissWaitDialog();
            fixture.settle();
        }
    }

    // Tests pretend to be other devices, and the screens made afterwards follow: a pad gets the
    // larger counters, every other idiom a phone's. The fixture makes every test a phone again.
    void idiomForTesting_set_data()
    {
        QTest::addColumn<int>("idiom");
        QTest::addColumn<double>("counterPoints");
        QTest::newRow("pad") << 1 << 20.0;
        for (int idiom : {2, 3, 4, 5, 99, -1}) {
            QTest::addRow("idiom %d", idiom) << idiom << 16.0;
        }
    }
    void idiomForTesting_set()
    {
        QFETCH(int, idiom);
        QFETCH(double, counterPoints);
        Device::setIdiomForTesting(idiom);
        std::unique_ptr<FirstViewController> screen = mainScreen();
        QCOMPARE(pointsOf(mainWindow(screen.get()).unencCounterLabel()->font()), counterPoints);
        QCOMPARE(pointsOf(mainWindow(screen.get()).encCounterLabel()->font()), counterPoints);
        Device::setIdiomForTesting(Device::padIdiom);
    }
    void idiomForTesting_clearedForTheNextTest()
    {
        std::unique_ptr<FirstViewController> screen = mainScreen();
        QCOMPARE(pointsOf(mainWindow(screen.get()).unencCounterLabel()->font()), 16.0);
    }

    void darkStyle_data()
    {
        QTest::addColumn<QColor>("window");
        QTest::addColumn<bool>("dark");
        QTest::newRow("white") << QColor(Qt::white) << false;
        QTest::newRow("Fusion light") << QColor(0xEF, 0xEF, 0xEF) << false;
        QTest::newRow("lightness 128") << QColor(0x80, 0x80, 0x80) << false;
        QTest::newRow("lightness 127") << QColor(0x7F, 0x7F, 0x7F) << true;
        QTest::newRow("dark grey") << QColor(0x20, 0x20, 0x20) << true;
        QTest::newRow("saturated blue, lightness 127") << QColor(0x00, 0x00, 0xFE) << true;
    }
    void darkStyle()
    {
        QFETCH(QColor, window);
        QFETCH(bool, dark);
        const auto restore =
            qScopeGuard([saved = QApplication::palette()] { QApplication::setPalette(saved); });
        QPalette palette = QApplication::palette();
        palette.setColor(QPalette::Window, window);
        QApplication::setPalette(palette);
        QCOMPARE(Device::isDarkStyle(), dark);
    }

    void announcements()
    {
        Accessibility::announce(QStringLiteral("Saved"));
        Accessibility::announce();
        Accessibility::announce(QString::fromUtf8("保存しました"));
        QCOMPARE(Accessibility::lastAnnouncements(),
                 (QStringList{"Saved", "", QString::fromUtf8("保存しました")}));
        QVERIFY(!Accessibility::lastAnnouncements().at(1).isNull());
        // The announcer in the screen carries the last text for the screen reader to read.
        auto* announcer =
            Screen::main()->findChild<QWidget*>(QStringLiteral("accessibilityAnnouncer"));
        QVERIFY(announcer);
        QCOMPARE(announcer->accessibleName(), QString::fromUtf8("保存しました"));
        QVERIFY(announcer->isVisible());
        QVERIFY(announcer->size().isEmpty());
        QVERIFY(announcer->testAttribute(Qt::WA_TransparentForMouseEvents));
    }
    void announcements_clearedForTheNextTest()
    {
        QVERIFY(Accessibility::lastAnnouncements().isEmpty());
    }
};

QTEST_MAIN(PlatformDeviceTest)
#include "tst_platform_device.moc"
