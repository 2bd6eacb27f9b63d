// The device description (idiom, model, version, dark style) and screen-reader announcements.

#include "tests/ui/support/UiTest.h"
#include "ui/platform/Accessibility.h"
#include "ui/platform/Device.h"
#include "ui/platform/Screen.h"

#include <QApplication>
#include <QPalette>
#include <QScopeGuard>
#include <QTest>

using namespace ui::platform;

class PlatformDeviceTest : public QObject {
    Q_OBJECT
    ui::test::UiTest fixture;

private slots:
    void initTestCase() { fixture.setUpProgram(); }
    void init() { fixture.setUpTest(); }
    void cleanup() { fixture.tearDownTest(); }

    void desktopIsAPhone()
    {
        QCOMPARE(Device::userInterfaceIdiom(), Device::phoneIdiom);
        QCOMPARE(Device::model(), QStringLiteral("Desktop"));
        QVERIFY(!Device::model().contains(QStringLiteral("iPad")));
        QCOMPARE(Device::systemVersion(), 13);
    }

    // Tests pretend to be other devices; the fixture makes every test a phone again.
    void idiomForTesting_set()
    {
        for (int idiom : {1, 2, 3, 4, 5, 99, -1}) {
            Device::setIdiomForTesting(idiom);
            QCOMPARE(Device::userInterfaceIdiom(), idiom);
        }
        Device::setIdiomForTesting(Device::padIdiom);
    }
    void idiomForTesting_clearedForTheNextTest()
    {
        QCOMPARE(Device::userInterfaceIdiom(), Device::phoneIdiom);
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
