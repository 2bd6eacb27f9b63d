// Dialogs: the message dialog, the confirmation, the file-name prompt, cards at several widths.

#include "tests/ui/scenes/Scene.h"
#include "ui/dialogs/ImageAlertDialog.h"
#include "ui/platform/NamedImages.h"
#include "ui/platform/Presenter.h"

using namespace ui::dialogs;
using namespace ui::platform;

namespace {
ImageAlertDialog* messageDialog(const QString& title, const QString& message, const QString& image, int buttons,
                                int alignment, bool textField = false)
{
    auto* dialog = new ImageAlertDialog(title, message, namedImage(image), alignment, 3, false, textField);
    const QStringList titles{QStringLiteral("Cancel"), QStringLiteral("Continue"), QStringLiteral("Later")};
    for (int i = 0; i < buttons; ++i) {
        if (i == 0 && buttons > 1) {
            dialog->addButton(new CancelButton(titles[0], 40, true, 0, {}));
        } else {
            dialog->addButton(new DefaultButton(buttons == 1 ? QStringLiteral("OK") : titles[i], 40, true, i == 1 || buttons == 1 ? 1 : 2, {}));
        }
    }
    return dialog;
}
}  // namespace

VEILTEXT_SCENE("dialog-error")
{
    auto* dialog = messageDialog(QStringLiteral("Error"),
                                 QStringLiteral("Incorrect password or corrupted data"), QStringLiteral("Cancel-Large.png"), 1, 0);
    Presenter::shared().topController()->present(dialog, true);
    ctx.advance(75);
    ctx.shot(QStringLiteral("fading"));
    ctx.settle();
    ctx.shot();
}

VEILTEXT_SCENE("dialog-widths")
{
    for (int width : {320, 375, 390}) {
        for (int alignment : {0, 1}) {
            for (int buttons = 1; buttons <= 3; ++buttons) {
                ctx.resize(width, 700);
                auto* dialog = messageDialog(QStringLiteral("Encryption Report"),
                                             QStringLiteral("Algorithm: <b>AES (256 bit) + F5</b><br/><br/>Output file: <b>holiday.JPG</b>"),
                                             QStringLiteral("OK-Large.png"), buttons, alignment);
                Presenter::shared().topController()->present(dialog, false);
                ctx.settle();
                ctx.shot(QStringLiteral("%1-%2-%3").arg(width).arg(alignment == 0 ? "row" : "stack").arg(buttons));
                dialog->dismiss(false);
                ctx.settle();
            }
        }
    }
}

VEILTEXT_SCENE("dialog-filename")
{
    auto* dialog = messageDialog(QStringLiteral("Save Unencrypted Text to File"), QStringLiteral("Enter a file name:"),
                                 QString(), 2, 0, true);
    dialog->setTextFieldText(QStringLiteral("notes"));
    Presenter::shared().topController()->present(dialog, true);
    ctx.settle();
    ctx.shot();
}

VEILTEXT_SCENE("dialog-confirmation")
{
    auto* dialog = messageDialog(QStringLiteral("Delete File"),
                                 QStringLiteral("Do you really want to delete the file <b>notes &amp; plans.txt</b>?"),
                                 QStringLiteral("Question-Large.png"), 2, 0);
    Presenter::shared().topController()->present(dialog, true);
    ctx.settle();
    ctx.shot();
}

VEILTEXT_SCENE("dialog-note")
{
    auto* dialog = messageDialog(QStringLiteral("Important Note"),
                                 QStringLiteral("A steganogram keeps its text only as long as the picture is not "
                                                "edited, scaled or sent through a service that compresses it again."),
                                 QStringLiteral("Info-Red-Large.png"), 2, 0);
    Presenter::shared().topController()->present(dialog, true);
    ctx.settle();
    ctx.shot();
}

VEILTEXT_SCENE("dialog-filename-flash")
{
    // A blank name confirmed: the field flashes red for 0.25 s and back, and the dialog stays.
    auto* dialog = messageDialog(QStringLiteral("Steganogram Parameters"), QStringLiteral("Enter a file name:"),
                                 QString(), 2, 0, true);
    dialog->setTextFieldText(QStringLiteral("   "));
    Presenter::shared().topController()->present(dialog, true);
    ctx.settle();
    for (const auto& button : dialog->buttons()) {
        if (button && button->buttonID() == 1) {
            dialog->buttonTapped(button.data());
        }
    }
    ctx.advance(250);
    ctx.shot(QStringLiteral("red"));
    ctx.advance(125);
    ctx.shot(QStringLiteral("returning"));
    ctx.settle();
    ctx.shot(QStringLiteral("after"));
}

VEILTEXT_SCENE("dialog-long-title")
{
    auto* dialog = messageDialog(QStringLiteral("A title far too long to fit on the one line the dialog gives it"),
                                 QStringLiteral("The title is cut to its line."), QStringLiteral("Info-Large.png"), 1, 0);
    Presenter::shared().topController()->present(dialog, true);
    ctx.settle();
    ctx.shot();
}
