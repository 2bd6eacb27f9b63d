// ui-scenes: the real window in the states the scenes set up, saved as PNG pictures.
//
//   ui-scenes [--out DIR] [--lang CODE] [--dark] [--list] SCENE... | all

#include "tests/ui/scenes/Scene.h"
#include "tests/ui/support/Palettes.h"
#include "ui/platform/Presenter.h"
#include "ui/platform/Screen.h"
#include "ui/platform/WindowPlacement.h"
#include "ui/screens/application/Program.h"

#include <algorithm>

#include <QApplication>
#include <QDir>
#include <QPalette>
#include <QTemporaryDir>
#include <QTest>
#include <QTextStream>

#include <cstdio>
#include <map>
#include <memory>

namespace ui::scenes {

namespace {
std::map<QString, SceneFunction>& registry()
{
    static std::map<QString, SceneFunction> scenes;
    return scenes;
}

class Runner : public SceneContext {
public:
    Runner(QString name, QString out, platform::SteppingClock* clock) : name(std::move(name)), out(std::move(out)), clock(clock)
    {
        qputenv("VEILTEXT_ROOT", roots.path().toUtf8());
    }
    void advance(double ms) override { clock->advance(ms); }
    void settle() override { clock->settle(); }
    void shot(const QString& suffix) override { shotOf(platform::Screen::main(), suffix); }
    void shotOf(QWidget* window, const QString& suffix) override
    {
        QCoreApplication::processEvents();
        const QString file = QDir(out).filePath(name + (suffix.isEmpty() ? QString() : "-" + suffix) + ".png");
        const QPixmap picture = window->grab();
        if (!picture.save(file)) {
            std::fprintf(stderr, "ui-scenes: cannot write %s\n", qPrintable(file));
            ok = false;
            return;
        }
        std::printf("%s\n", qPrintable(file));
    }
    void resize(int width, int height) override
    {
        platform::Screen::main()->resize(width, height);
        QCoreApplication::processEvents();
    }
    QString root() const override { return roots.path(); }

    bool ok = true;

private:
    QString name;
    QString out;
    platform::SteppingClock* clock;
    QTemporaryDir roots;
};

}  // namespace

SceneRegistrar::SceneRegistrar(const char* name, SceneFunction function)
{
    registry()[QString::fromUtf8(name)] = std::move(function);
}

// The window as a scene finds it, whatever ran before: nothing presented, no window of the
// program's but the screen (a picker or file dialog a scene left), the screen active at its
// width with the focus in it, and nobody's keyboard used in it yet (no focus ring until a scene's
// own Tab).
void cleanWindow(platform::Screen* screen, int width)
{
    platform::Presenter::shared().reset();
    for (QWidget* top : QApplication::topLevelWidgets()) {
        if (top != screen && top->isVisible()) {
            top->close();
            top->hide();
        }
    }
    screen->setAttribute(Qt::WA_KeyboardFocusChange, false);
    screen->resize(width, 844);
    if (!screen->isVisible()) {
        screen->show();
    }
    screen->activateWindow();
    QApplication::setActiveWindow(screen);
    QCoreApplication::processEvents();
    if (QApplication::focusWidget() == nullptr || QApplication::focusWidget()->window() != screen) {
        screen->setFocus(Qt::ActiveWindowFocusReason);
    }
}

}  // namespace ui::scenes

int main(int argc, char* argv[])
{
    using namespace ui;
    QApplication::setOrganizationName(QStringLiteral("Veiltext"));
    QApplication::setApplicationName(QStringLiteral("Veiltext"));
    QApplication app(argc, argv);
    ui::screens::setUpApplication(app);

    QString out = QStringLiteral("build/shots");
    // The window's width for every scene that does not set its own (a phone's 390 by default).
    int width = 390;
    QStringList names;
    const QStringList args = QCoreApplication::arguments().mid(1);
    for (int i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        if (a == QLatin1String("--out") && i + 1 < args.size()) {
            out = args[++i];
        } else if (a == QLatin1String("--width") && i + 1 < args.size()) {
            width = std::max(240, args[++i].toInt());
        } else if (a == QLatin1String("--dark")) {
            ui::test::useStyle(true);
        } else if (a == QLatin1String("--lang") && i + 1 < args.size()) {
            ++i;  // read by the application's own start-up (Localization) from the arguments
        } else if (a == QLatin1String("--list")) {
            for (const auto& [name, fn] : scenes::registry()) {
                std::printf("%s\n", qPrintable(name));
            }
            return 0;
        } else if (a == QLatin1String("all")) {
            for (const auto& [name, fn] : scenes::registry()) {
                names << name;
            }
        } else {
            names << a;
        }
    }
    if (names.isEmpty()) {
        std::fprintf(stderr, "usage: ui-scenes [--out DIR] [--lang CODE] [--dark] [--width PX] [--list] SCENE... | all\n");
        return 2;
    }
    // Every name is checked before the window is made: a typing error says so and ends there.
    bool known = true;
    for (const QString& name : names) {
        if (scenes::registry().find(name) == scenes::registry().end()) {
            std::fprintf(stderr, "ui-scenes: no scene %s (--list names them)\n", qPrintable(name));
            known = false;
        }
    }
    if (!known) {
        return 2;
    }
    QDir().mkpath(out);

    platform::SteppingClock clock;
    clock.install();
    platform::Screen* screen = platform::Screen::main();
    ui::screens::startApplication();
    // Without a window manager nothing activates the window: keys and focus need it active.
    QApplication::setActiveWindow(screen);
    QCoreApplication::processEvents();
    // Until the window's placement has let go of its first shape, a scene's own size could be
    // taken back.
    QTest::qWait(platform::WindowPlacement::framingMilliseconds + 100);

    bool ok = true;
    for (const QString& name : names) {
        auto it = scenes::registry().find(name);
        scenes::cleanWindow(screen, width);
        scenes::Runner runner(name, out, &clock);
        it->second(runner);
        clock.settle();
        platform::Presenter::shared().reset();
        ok = ok && runner.ok;
    }
    // The program's own end.
    ui::screens::endApplication();
    return ok ? 0 : 1;
}
