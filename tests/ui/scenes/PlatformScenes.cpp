// The platform layer's own pieces: alerts and the wait alert.

#include "tests/ui/scenes/Scene.h"
#include "ui/platform/Alert.h"
#include "ui/platform/Presenter.h"

using namespace ui::platform;

VEILTEXT_SCENE("platform-alert")
{
    auto* alert = new Alert(QStringLiteral("Edit Encrypted Text"),
                            QStringLiteral("Are you sure you want to edit the Encrypted Text Area?"),
                            QStringLiteral("No"), {QStringLiteral("Yes")});
    alert->show(true);
    ctx.advance(100);
    ctx.shot(QStringLiteral("fading-in"));
    ctx.settle();
    ctx.shot();
}

VEILTEXT_SCENE("platform-wait-alert")
{
    auto* alert = new Alert(QString(), QStringLiteral("    Please wait ..."), QString(), {});
    auto* spinner = new ActivityIndicator(ActivityIndicator::Style::Gray, alert->accessoryArea());
    spinner->setGeometry(10, 5, 50, 50);
    spinner->startAnimating();
    alert->show(true);
    ctx.advance(400);
    ctx.shot();
}
