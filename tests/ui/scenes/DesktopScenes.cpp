// The window on a desktop, 800 and 1600 pixels wide: the main screen with texts and its tool bar,
// the steganography menu, a dialog, the settings, the file list, the password screen and the help.
// Rows, text areas, bars, lists and cards keep a phone's width in the middle; the help keeps its
// reading width.
// "desktop-800-main.png", "desktop-1600-settings.png", ...

#include "tests/ui/scenes/Scene.h"
#include "tests/ui/support/MainWindow.h"
#include "ui/platform/Localization.h"
#include "ui/platform/Presenter.h"
#include "ui/platform/Screen.h"
#include "ui/screens/application/AppDelegate.h"
#include "ui/screens/main/FirstViewController.h"
#include "ui/screens/sheet/KvActionSheet.h"
#include "ui/screens/filelist/LoadFileViewController.h"
#include "ui/screens/pages/SettingsViewController.h"

#include <QDir>
#include <QFile>

using ui::test::mainWindow;
using ui::test::screenOf;
using namespace ui::platform;
using namespace ui::screens;

namespace {

// Closes whatever is presented above the main screen, topmost first and without animation. It
// settles after each close so that the next topController call sees the result of the last one. It
// stops at the main screen, or when nothing is presented at all.
void dismissAll(ui::scenes::SceneContext& ctx, FirstViewController* screen)
{
    while (Presenter::shared().topController() != nullptr && Presenter::shared().topController() != screen) {
        Presenter::shared().topController()->dismiss(false);
        ctx.settle();
    }
}

// Takes the seven shots in a fixed order, each followed by a settle. After the dialog and every
// later shot, dismissAll runs so that the next present lands on the main screen. The sheet is
// closed directly instead.
void showDesktop(ui::scenes::SceneContext& ctx, int width, int height)
{
    FirstViewController* screen = AppDelegate::shared().firsViewController.data();
    // With no main screen the scene takes no shots.
    if (screen == nullptr) {
        return;
    }
    const auto shot = [&ctx](const char* what) { ctx.shot(QLatin1String(what)); };
    ctx.resize(width, height);
    ctx.settle();
    // A password is set first, so the main screen shows its unlocked state with text and a status
    // line.
    screen->sendPassword(nullptr, QStringLiteral("correct horse battery staple"));
    mainWindow(screen).decryptedTextView()->setText(localized(QStringLiteral("common_text_privacyCover")));
    screenOf(screen).checkStateChange();
    screenOf(screen).screenMessages().printStatusTextWithTime(localized(QStringLiteral("Session Password Set")));
    screenOf(screen).showBottomToolbar();
    ctx.settle();
    shot("main");

    screenOf(screen).steganogramFlow().setNoteCounter(true ? 1 : 0);
    screenOf(screen).steganogramFlow().openSteganogramActionSheet();
    ctx.settle();
    shot("sheet");
    // The sheet is found by its object name among the main view's children; if none is found,
    // nothing is closed here.
    if (auto* sheet = screen->view()->findChild<KvActionSheet*>(QStringLiteral("steganographySheet"))) {
        sheet->dismissAnimated(false);
    }
    ctx.settle();

    screenOf(screen).textFileFlow().openFileNameDialog(localized(QStringLiteral("Save Unencrypted Text to File")), 1);
    ctx.settle();
    shot("dialog");
    dismissAll(ctx, screen);

    auto* settings = new SettingsViewController({.showDoneButton = true});
    Presenter::shared().topController()->present(new NavigationController(settings), false);
    ctx.settle();
    shot("settings");
    dismissAll(ctx, screen);

    // Five files go into a folder below the context's root, so the list has something to show.
    const QString dir = QDir(ctx.root()).filePath(QStringLiteral("desktop-files"));
    QDir().mkpath(dir);
    for (const char* name : {"Budget 2026.txt", "letter to Ana.txt", "notes.txt", "photo.png", "trip plan.txt"}) {
        QFile file(QDir(dir).filePath(QLatin1String(name)));
        file.open(QIODevice::WriteOnly);
        file.write("text");
    }
    auto* list = new LoadFileViewController(nullptr, {dir, QStringLiteral("U")});
    Presenter::shared().topController()->present(list, false);
    ctx.settle();
    shot("file-list");
    dismissAll(ctx, screen);

    screen->goToPasswordView();
    ctx.settle();
    shot("password");
    dismissAll(ctx, screen);

    screenOf(screen).tabBarDidSelectItem(FirstViewController::helpTab);
    ctx.settle();
    shot("help");
    dismissAll(ctx, screen);
    // Toolbar, text and session password are undone, so the screen does not keep them after the
    // scene.
    screenOf(screen).hideBottomToolbar();
    screen->cleanOnButtonPressed();
    screen->sendRemovePassword(nullptr, true);
}

// Runs once during static initialisation and registers two scenes, "desktop-800" and
// "desktop-1600". The width and height are copied so that each lambda captures its own values.
[[maybe_unused]] const bool registered = [] {
    for (const auto& [width, height] : {std::pair{800, 844}, std::pair{1600, 1000}}) {
        const QByteArray name = QStringLiteral("desktop-%1").arg(width).toUtf8();
        const int w = width;
        const int h = height;
        ui::scenes::SceneRegistrar(name.constData(), [w, h](ui::scenes::SceneContext& ctx) { showDesktop(ctx, w, h); });
    }
    return true;
}();

}  // namespace
