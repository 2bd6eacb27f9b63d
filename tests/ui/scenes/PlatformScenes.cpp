// The platform layer's own pieces, with the main screen's texts: the edit question and the wait
// alert.

#include "tests/ui/scenes/Scene.h"
#include "ui/platform/Alert.h"
#include "ui/platform/Localization.h"
#include "ui/platform/Presenter.h"

using namespace ui::platform;

// The macro defines a static function taking ctx and registers it under this name before main
// runs.
VEILTEXT_SCENE("platform-alert")
{
    auto* alert = new Alert(localized(QStringLiteral("Edit Encrypted Text")),
                            localized(QStringLiteral("Are you sure you want to edit the Encrypted Text Area?")),
                            localized(QStringLiteral("No")), {localized(QStringLiteral("Yes"))});
    alert->show(true);
    // 100 ms on the stepping clock catches the alert partway through its animated show, saved as
    // platform-alert-fading-in.png; settle() then finishes it for the plain shot.
    ctx.advance(100);
    ctx.shot(QStringLiteral("fading-in"));
    ctx.settle();
    ctx.shot();
}

VEILTEXT_SCENE("platform-wait-alert")
{
    auto* alert = new Alert(QString(), localized(QStringLiteral("common_spec_wait_processing")), QString(), {});
    auto* spinner = new ActivityIndicator(ActivityIndicator::Style::Gray);
    spinner->resize(40, 40);
    spinner->startAnimating();
    alert->setMessageIcon(spinner);
    alert->show(true);
    // A fixed step rather than settle(), which runs until nothing moves while the spinner started
    // above is animating.
    ctx.advance(400);
    ctx.shot();
}
