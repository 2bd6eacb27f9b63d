// Saves what an X display shows, window manager's frames included, as a PNG:
//   ui-grab-screen OUT.png     (DISPLAY names the display)
#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>

#include <cstdio>

int main(int argc, char* argv[])
{
    qputenv("QT_QPA_PLATFORM", "xcb");
    qunsetenv("QT_SCALE_FACTOR");
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        std::fputs("usage: ui-grab-screen OUT.png\n", stderr);
        return 2;
    }
    QScreen* screen = QGuiApplication::primaryScreen();
    if (screen == nullptr || !screen->grabWindow(0).save(QString::fromLocal8Bit(argv[1]), "PNG")) {
        std::fprintf(stderr, "ui-grab-screen: could not save %s\n", argv[1]);
        return 1;
    }
    return 0;
}
