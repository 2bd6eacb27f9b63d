// Dialogs: the message dialog, the confirmation, the file-name prompt, cards at several widths.

#include "tests/ui/scenes/Scene.h"
#include "ui/dialogs/ImageAlertDialog.h"
#include "ui/dialogs/SteganogramDialog.h"
#include "ui/platform/Localization.h"
#include "ui/platform/NamedImages.h"
#include "ui/platform/Presenter.h"

#include <QPainter>
#include <QTest>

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

namespace {
QImage sceneryPhoto(int w, int h)
{
    // A made-up landscape: sky, hills and a lake, so the preview shows something.
    QImage image(w, h, QImage::Format_RGB32);
    QPainter p(&image);
    QLinearGradient sky(0, 0, 0, h);
    sky.setColorAt(0, QColor(110, 160, 220));
    sky.setColorAt(0.6, QColor(200, 220, 240));
    p.fillRect(image.rect(), sky);
    p.setBrush(QColor(70, 120, 70));
    p.setPen(Qt::NoPen);
    p.drawEllipse(QRectF(-w * 0.2, h * 0.55, w * 0.9, h * 0.7));
    p.setBrush(QColor(90, 140, 80));
    p.drawEllipse(QRectF(w * 0.35, h * 0.5, w * 0.9, h * 0.8));
    p.setBrush(QColor(60, 110, 170));
    p.drawRect(QRectF(0, h * 0.82, w, h * 0.18));
    return image;
}

SteganogramDialog* steganogramDialog(int w, int h)
{
    auto* dialog = new SteganogramDialog(sceneryPhoto(w, h), 0, 3, false);
    dialog->addButtons({new CancelButton(localized(QStringLiteral("common_text_cancel")), 40, true, 0, {}),
                        new DefaultButton(localized(QStringLiteral("common_text_continue")), 40, true, 1, {})});
    return dialog;
}
}  // namespace

VEILTEXT_SCENE("dialog-steganogram")
{
    auto* dialog = steganogramDialog(4032, 3024);
    Presenter::shared().topController()->present(dialog, true);
    ctx.settle();
    ctx.shot();
}

VEILTEXT_SCENE("dialog-steganogram-portrait-warning")
{
    auto* dialog = steganogramDialog(3024, 4032);
    Presenter::shared().topController()->present(dialog, true);
    ctx.settle();
    auto* view = dialog->dialogViewController()->dialogView();
    view->heightTF()->setFocus(Qt::MouseFocusReason);
    view->heightTF()->selectAll();
    QTest::keyClicks(view->heightTF(), QStringLiteral("3000"));
    ctx.settle();
    ctx.shot();
}
