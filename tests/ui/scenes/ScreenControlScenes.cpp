// The screens' own controls: the steganography menu on a phone and a tablet, the tablet's
// popover in each direction, and the toasts.

#include "tests/ui/scenes/Scene.h"
#include "ui/platform/Device.h"
#include "ui/platform/Font.h"
#include "ui/platform/Screen.h"
#include "ui/platform/View.h"
#include "ui/screens/KvActionSheet.h"
#include "ui/screens/Toast.h"

#include <QLabel>
#include <QPointer>

using namespace ui::platform;
using namespace ui::screens;

namespace {

// Something to dim: a page in the style's window colour with a heading and a few lines in its
// text colour, filling the application window.
class Backdrop {
public:
    Backdrop()
    {
        Window* window = Screen::main()->applicationWindow();
        page = new View(window);
        page->setGeometry(window->rect());
        page->layer()->setBackgroundColor(page->palette().color(QPalette::Window));
        auto* heading = new QLabel(QStringLiteral("Veiltext"), page);
        heading->setFont(systemFont(22, true));
        heading->setGeometry(20, 40, 300, 30);
        auto* body = new QLabel(QStringLiteral("Unencrypted text:\n\nMeet me at the old harbour at seven.\n"
                                               "Bring the blue notebook."),
                                page);
        body->setFont(systemFont(15));
        body->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        body->setGeometry(20, 90, 340, 120);
        page->show();
        page->raise();
    }
    ~Backdrop() { delete page.data(); }
    Backdrop(const Backdrop&) = delete;
    Backdrop& operator=(const Backdrop&) = delete;

    QPointer<View> page;
};

struct IdiomScope {
    explicit IdiomScope(int idiom) { Device::setIdiomForTesting(idiom); }
    ~IdiomScope() { Device::clearIdiomForTesting(); }
};

KvActionSheet* steganographyMenu()
{
    auto* tools = KvActionSheetSection::sectionWithTitleAndImage(
        QStringLiteral("Steganography"), QStringLiteral("(Use Help for details)"),
        {QStringLiteral("Load steganogram"), QStringLiteral("Make steganogram")},
        {QStringLiteral("SteganogramImport.png"), QStringLiteral("SteganogramExport.png")}, 0);
    auto* cancel = KvActionSheetSection::sectionWithTitle(std::nullopt, std::nullopt, {QStringLiteral("Cancel")}, 1);
    auto* sheet = KvActionSheet::actionSheetWithSections({tools, cancel});
    sheet->buttonPressedBlock = [](KvActionSheet* s, IndexPath) { s->dismissAnimated(true); };
    return sheet;
}

void showMenu(ui::scenes::SceneContext& ctx)
{
    Backdrop backdrop;
    QPointer<KvActionSheet> sheet = steganographyMenu();
    sheet->showInView(backdrop.page, true);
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
    Backdrop backdrop;
    auto toast = Toast::toastWithMessage(text);
    toast->setToastType(type);
    toast->showOnView(backdrop.page, 1.0f);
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
    for (unsigned direction = 0; direction < 4; ++direction) {
        Backdrop backdrop;
        QPointer<KvActionSheet> sheet = steganographyMenu();
        sheet->showFromPoint(points[direction], backdrop.page, direction, true);
        ctx.settle();
        ctx.shot(QStringLiteral("direction-%1").arg(direction));
        sheet->dismissAnimated(false);
        ctx.settle();
    }
}

VEILTEXT_SCENE("toast-types")
{
    const struct {
        int type;
        const char* text;
        const char* name;
    } toasts[] = {
        {0, "Copied to the clipboard", "ok"},
        {1, "Incorrect password", "error"},
        {2, "Select a steganogram", "info"},
        {3, "Low memory", "warning"},
    };
    for (const auto& t : toasts) {
        showToast(ctx, QString::fromUtf8(t.text), t.type, QString::fromUtf8(t.name));
    }
}

VEILTEXT_SCENE("toast-long")
{
    showToast(ctx,
              QStringLiteral("Low memory: close other programs before you make a steganogram of this size, or "
                             "choose a smaller picture"),
              3, QString());
    showToast(ctx, QStringLiteral("The picture holds no message for this password"), 1, QStringLiteral("shrunk"));
}
