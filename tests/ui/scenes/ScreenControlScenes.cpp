// The screens' own controls over the main screen, in the language given with --lang: the
// steganography menu on a phone and a tablet, the tablet's popover in each direction, and the
// screens' toasts with the texts they show.

#include "tests/ui/scenes/Scene.h"
#include "tests/ui/support/MainWindow.h"
#include "ui/screens/main/FirstViewController.h"
#include "ui/platform/Device.h"
#include "ui/platform/Font.h"
#include "ui/platform/Localization.h"
#include "ui/platform/Screen.h"
#include "ui/platform/View.h"
#include "ui/platform/ViewController.h"
#include "ui/screens/sheet/KvActionSheet.h"
#include "ui/screens/sheet/Toast.h"

#include <QFontMetrics>
#include <QPointer>

using ui::test::mainWindow;
using ui::test::screenOf;
using namespace ui::platform;
using namespace ui::screens;

namespace {

// What the menu and the toasts lie over: the main screen, as in the application.
QWidget* mainView()
{
    ViewController* root = Screen::main()->applicationWindow()->rootViewController();
    return root != nullptr ? root->view() : Screen::main()->applicationWindow();
}

struct IdiomScope {
    explicit IdiomScope(int idiom) { Device::setIdiomForTesting(idiom); }
    ~IdiomScope() { Device::clearIdiomForTesting(); }
};

// The main screen's steganography menu.
KvActionSheet* steganographyMenu()
{
    auto* tools = KvActionSheetSection::sectionWithTitleAndImage(
        localized(QStringLiteral("steganography_title")),
        QStringLiteral("(%1)").arg(localized(QStringLiteral("common_text_useHelpForDetails"))),
        {localized(QStringLiteral("steganography_loadSteganogram")), localized(QStringLiteral("steganography_makeSteganogram"))},
        {QStringLiteral("SteganogramImport.png"), QStringLiteral("SteganogramExport.png")}, 0);
    auto* cancel = KvActionSheetSection::sectionWithTitle(std::nullopt, std::nullopt,
                                                          {localized(QStringLiteral("common_text_cancel"))}, 1);
    auto* sheet = KvActionSheet::actionSheetWithSections({tools, cancel});
    sheet->buttonPressedBlock = [](KvActionSheet* s, IndexPath) { s->dismissAnimated(true); };
    return sheet;
}

void showMenu(ui::scenes::SceneContext& ctx)
{
    ctx.settle();
    // The main screen's own menu where there is one: placed as the application places it.
    QPointer<KvActionSheet> sheet;
    auto* main = qobject_cast<FirstViewController*>(Screen::main()->applicationWindow()->rootViewController());
    if (main != nullptr) {
        screenOf(main).screenMessages().printStatusTextWithTime(localized(QStringLiteral("Session Password Set")));
        screenOf(main).steganogramFlow().openSteganogramActionSheet();
        sheet = main->view()->findChild<KvActionSheet*>(QStringLiteral("steganographySheet"));
    } else {
        sheet = steganographyMenu();
        sheet->showInView(mainView(), true);
    }
    if (sheet.isNull()) {
        return;
    }
    ctx.advance(100);
    ctx.shot(QStringLiteral("sliding"));
    ctx.settle();
    ctx.shot();
    // Held down: the pressed background.
    KvButton* make = sheet->sections().at(0)->buttons().at(1);
    make->setDown(true);
    ctx.shot(QStringLiteral("pressed"));
    make->setDown(false);
    sheet->dismissAnimated(false);
    ctx.settle();
}

void showToast(ui::scenes::SceneContext& ctx, const QString& text, int type, const QString& suffix)
{
    auto toast = Toast::toastWithMessage(text);
    toast->setToastType(type);
    toast->showOnView(mainView(), 1.0f);
    ctx.advance(450);
    ctx.shot(suffix);
    ctx.settle();
}

}  // namespace

VEILTEXT_SCENE("sheet-steganography-phone")
{
    showMenu(ctx);
}

VEILTEXT_SCENE("sheet-steganography-tablet")
{
    IdiomScope tablet(Device::padIdiom);
    ctx.resize(768, 1024);
    showMenu(ctx);
}

VEILTEXT_SCENE("sheet-popover-tablet")
{
    IdiomScope tablet(Device::padIdiom);
    ctx.resize(768, 1024);
    const QPointF points[] = {{200, 500}, {568, 500}, {384, 300}, {384, 700}};
    ctx.settle();
    for (unsigned direction = 0; direction < 4; ++direction) {
        QPointer<KvActionSheet> sheet = steganographyMenu();
        sheet->showFromPoint(points[direction], mainView(), direction, true);
        ctx.settle();
        ctx.shot(QStringLiteral("direction-%1").arg(direction));
        sheet->dismissAnimated(false);
        ctx.settle();
    }
}

// Each kind of toast with a text the screens show with it.
VEILTEXT_SCENE("toast-types")
{
    const struct {
        int type;
        const char* key;
        const char* name;
    } toasts[] = {
        {0, "common_text_textCopiedToClipboard", "ok"},
        {1, "warning_passwordsDontMatch", "error"},
        {2, "current password removed", "info"},
        {3, "warning_lowMemory", "warning"},
    };
    for (const auto& t : toasts) {
        showToast(ctx, localized(QLatin1String(t.key)), t.type, QString::fromUtf8(t.name));
    }
}

// The longest text the screens' toasts show, at the default width and at the narrowest, where it
// shrinks to fit.
VEILTEXT_SCENE("toast-long")
{
    const struct {
        const char* key;
        int type;
    } texts[] = {{"warning_lowMemory", 3},
                 {"warning_incorrectSessionPassword", 1},
                 {"warning_passwordsDontMatch", 1},
                 {"warning_enterPassword", 1},
                 {"current password removed", 2}};
    const QFontMetrics metrics(systemFont(16));
    QString longest;
    int type = 1;
    for (const auto& t : texts) {
        const QString text = localized(QLatin1String(t.key));
        if (metrics.horizontalAdvance(text) > metrics.horizontalAdvance(longest)) {
            longest = text;
            type = t.type;
        }
    }
    showToast(ctx, longest, type, QString());
    ctx.resize(320, 700);
    ctx.settle();
    showToast(ctx, longest, type, QStringLiteral("shrunk"));
}
