// Where the window goes on the desktop: the first start's phone shape on screens of every size,
// a kept place brought back inside the screens there are now, and the file that keeps it apart
// from the settings. The real window under a window manager is tools/window-placement-x11.

#include "ui/platform/Paths.h"
#include "ui/platform/UserDefaults.h"
#include "ui/platform/WindowPlacement.h"
#include "ui/screens/application/Program.h"

#include <QFile>
#include <QGuiApplication>
#include <QIcon>
#include <QImage>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>

using namespace ui::platform;

Q_DECLARE_METATYPE(QList<QRect>)

class PlatformWindowPlacementTest : public QObject {
    Q_OBJECT
    std::unique_ptr<QTemporaryDir> root;

    static void writeFile(const QByteArray& content)
    {
        QFile file(Paths::windowFile());
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(content);
    }

private slots:
    void init()
    {
        root = std::make_unique<QTemporaryDir>();
        qputenv("VEILTEXT_ROOT", root->path().toUtf8());
    }
    void cleanup()
    {
        root.reset();
    }

    void firstGeometry_data()
    {
        QTest::addColumn<QRect>("available");
        QTest::addColumn<QMargins>("frame");
        QTest::addColumn<QSize>("minimum");
        QTest::addColumn<QRect>("expected");
        const QSize none;
        const QSize screens(320, 480);  // the least the screens are laid out for
        // A screen that holds the phone's size: that size, centred with its frame.
        QTest::newRow("1920x1080 holds it") << QRect(0, 0, 1920, 1080) << QMargins(1, 22, 1, 1) << screens
                                            << QRect(765, 128, 390, 844);
        QTest::newRow("exactly its size") << QRect(0, 0, 390, 844) << QMargins() << screens << QRect(0, 0, 390, 844);
        // Too low: as high as it fits, the width from the shape rounded down.
        QTest::newRow("1366x768, no frame") << QRect(0, 0, 1366, 768) << QMargins() << screens
                                            << QRect(506, 0, 354, 768);
        QTest::newRow("1366x768 with a frame") << QRect(0, 0, 1366, 768) << QMargins(4, 22, 4, 4) << screens
                                               << QRect(512, 22, 342, 742);
        QTest::newRow("a panel above") << QRect(0, 27, 1366, 741) << QMargins() << screens << QRect(512, 27, 342, 741);
        QTest::newRow("a second screen") << QRect(1920, 0, 1366, 768) << QMargins() << screens
                                         << QRect(2426, 0, 354, 768);
        // Scale factor 2 on 1600 x 1000: Qt's free area is 800 x 500 device-independent pixels.
        // The shape would be 231 wide; the screens' least width is kept.
        QTest::newRow("scale 2 on 1600x1000") << QRect(0, 0, 800, 500) << QMargins() << screens
                                              << QRect(240, 0, 320, 500);
        QTest::newRow("scale 2, no minimum") << QRect(0, 0, 800, 500) << QMargins() << none << QRect(284, 0, 231, 500);
        // Too narrow: as wide as it fits.
        QTest::newRow("narrow and tall") << QRect(0, 0, 300, 1000) << QMargins() << screens << QRect(0, 175, 300, 649);
        // A minimum the area has no room for gives way to the area.
        QTest::newRow("smaller than the minimum") << QRect(0, 0, 300, 400) << QMargins() << screens
                                                  << QRect(0, 0, 300, 400);
        // A frame larger than the area still leaves a window of one pixel, not a negative one.
        QTest::newRow("smaller than its frame") << QRect(0, 0, 10, 10) << QMargins(8, 8, 8, 8) << screens
                                                << QRect(5, 5, 1, 1);
    }
    void firstGeometry()
    {
        QFETCH(QRect, available);
        QFETCH(QMargins, frame);
        QFETCH(QSize, minimum);
        QFETCH(QRect, expected);
        const QRect placed = WindowPlacement::firstGeometry(available, frame, minimum);
        QCOMPARE(placed, expected);
        if (available.width() > frame.left() + frame.right() && available.height() > frame.top() + frame.bottom()) {
            QVERIFY(available.contains(placed.marginsAdded(frame)));
        }
    }

    void fittedGeometry_data()
    {
        QTest::addColumn<QRect>("kept");
        QTest::addColumn<QList<QRect>>("areas");
        QTest::addColumn<QMargins>("frame");
        QTest::addColumn<QRect>("expected");
        const QList<QRect> laptop{QRect(0, 0, 1366, 768)};
        const QList<QRect> two{QRect(0, 0, 1920, 1080), QRect(1920, 0, 1280, 1024)};
        QTest::newRow("inside stays") << QRect(100, 50, 900, 700) << laptop << QMargins() << QRect(100, 50, 900, 700);
        QTest::newRow("past the right edge") << QRect(1500, 100, 400, 300) << laptop << QMargins()
                                             << QRect(966, 100, 400, 300);
        QTest::newRow("above the top") << QRect(100, -50, 400, 300) << laptop << QMargins() << QRect(100, 0, 400, 300);
        QTest::newRow("its frame above the top") << QRect(0, 0, 400, 300) << laptop << QMargins(4, 22, 4, 4)
                                                 << QRect(4, 22, 400, 300);
        QTest::newRow("larger than the screen") << QRect(1500, 900, 1200, 1000) << QList<QRect>{QRect(0, 0, 800, 600)}
                                                << QMargins() << QRect(0, 0, 800, 600);
        QTest::newRow("larger, with a frame") << QRect(50, 50, 1200, 1000) << QList<QRect>{QRect(0, 0, 800, 600)}
                                              << QMargins(4, 22, 4, 4) << QRect(4, 22, 792, 574);
        QTest::newRow("on the second screen") << QRect(2000, 100, 800, 600) << two << QMargins()
                                              << QRect(2000, 100, 800, 600);
        QTest::newRow("on a screen since unplugged") << QRect(4000, 100, 800, 600) << two << QMargins()
                                                     << QRect(1120, 100, 800, 600);
        QTest::newRow("across two, mostly the second") << QRect(1800, 100, 800, 600) << two << QMargins()
                                                       << QRect(1920, 100, 800, 600);
        QTest::newRow("below the second's bottom") << QRect(2000, 900, 800, 600) << two << QMargins()
                                                   << QRect(2000, 424, 800, 600);
        QTest::newRow("no screens") << QRect(4000, 100, 800, 600) << QList<QRect>{} << QMargins()
                                    << QRect(4000, 100, 800, 600);
    }
    void fittedGeometry()
    {
        QFETCH(QRect, kept);
        QFETCH(QList<QRect>, areas);
        QFETCH(QMargins, frame);
        QFETCH(QRect, expected);
        QCOMPARE(WindowPlacement::fittedGeometry(kept, areas, frame), expected);
    }

    // The file under the settings' root, apart from the settings file, read back as written;
    // a file that holds no usable geometry is no kept place.
    void keptInItsOwnFile()
    {
        QCOMPARE(Paths::windowFile(), root->path() + QStringLiteral("/window.ini"));
        QVERIFY(!WindowPlacement::load());
        UserDefaults::standard().setBool(QStringLiteral("lockscreen_key"), true);
        const QByteArray settingsBefore = [] {
            QFile f(Paths::settingsFile());
            return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
        }();
        WindowPlacement::save({QRect(120, 30, 900, 700), true, QMargins(1, 22, 1, 1)});
        const std::optional<WindowPlacement::State> state = WindowPlacement::load();
        QVERIFY(state);
        QCOMPARE(state->geometry, QRect(120, 30, 900, 700));
        QVERIFY(state->maximized);
        QCOMPARE(state->frame, QMargins(1, 22, 1, 1));
        QFile settings(Paths::settingsFile());
        QVERIFY(!settings.open(QIODevice::ReadOnly) || settings.readAll() == settingsBefore);
    }

    void unusableFile_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<bool>("usable");
        QTest::newRow("not INI") << QByteArray("\x01\x02 garbage \xff") << false;
        QTest::newRow("a word for a number") << QByteArray("[window]\nx=left\ny=0\nwidth=400\nheight=300\n") << false;
        QTest::newRow("no height") << QByteArray("[window]\nx=0\ny=0\nwidth=400\n") << false;
        QTest::newRow("zero width") << QByteArray("[window]\nx=0\ny=0\nwidth=0\nheight=300\n") << false;
        QTest::newRow("negative height") << QByteArray("[window]\nx=0\ny=0\nwidth=400\nheight=-3\n") << false;
        QTest::newRow("a frame of no window manager")
            << QByteArray("[window]\nx=0\ny=0\nwidth=400\nheight=300\n[frame]\nleft=-5\ntop=9000\nright=0\nbottom=0\n")
            << true;
    }
    void unusableFile()
    {
        QFETCH(QByteArray, content);
        QFETCH(bool, usable);
        writeFile(content);
        const std::optional<WindowPlacement::State> state = WindowPlacement::load();
        QCOMPARE(bool(state), usable);
        if (state) {
            QCOMPARE(state->geometry, QRect(0, 0, 400, 300));
            QCOMPARE(state->frame, QMargins());
        }
    }

    // A top-level window: the first start fits the screen (the minimum size comes down to it),
    // a close keeps its place, the next start brings it back, and one kept off the screen comes
    // back inside.
    void windowComesBack()
    {
        const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
        {
            QWidget window;
            window.setMinimumSize(320, 480);
            QVERIFY(!WindowPlacement::restore(&window));
            QCOMPARE(window.geometry(), WindowPlacement::firstGeometry(available, QMargins(), QSize(320, 480)));
            QVERIFY(available.contains(window.geometry()));
            QVERIFY(window.minimumHeight() <= window.height() && window.minimumWidth() <= window.width());
            window.setGeometry(30, 40, 500, 520);
            WindowPlacement::remember(&window);
        }
        {
            QWidget window;
            QVERIFY(!WindowPlacement::restore(&window));
            QCOMPARE(window.geometry(), QRect(30, 40, 500, 520));
        }
        WindowPlacement::save({QRect(available.right() + 500, 40, 500, 520), true, QMargins()});
        QWidget window;
        QVERIFY(WindowPlacement::restore(&window));
        QVERIFY(available.contains(window.geometry()));
        QCOMPARE(window.size(), QSize(500, 520).boundedTo(available.size()));
    }

    // The window's icon is the one the install puts in the icon theme, at each of its sizes.
    void windowIconIsTheThemesIcon()
    {
        const QIcon icon = ui::screens::applicationIcon();
        for (int size : {16, 24, 32, 48, 64, 128, 256}) {
            QVERIFY2(icon.availableSizes().contains(QSize(size, size)), qPrintable(QString::number(size)));
            const QImage drawn =
                icon.pixmap(QSize(size, size), 1.0).toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
            const QImage theme = QImage(QStringLiteral(":/icons/hicolor/%1x%1/veiltext.png").arg(size))
                                     .convertToFormat(QImage::Format_ARGB32_Premultiplied);
            QVERIFY(!theme.isNull());
            QCOMPARE(drawn, theme);
        }
    }
};

QTEST_MAIN(PlatformWindowPlacementTest)
#include "tst_platform_window_placement.moc"
