// Dialogs as the main screen opens them, in the language given with --lang: the error, the
// report at several widths, the file-name prompt, the confirmation, the steganography note, the
// blank name's flash, the longest title, the parameters and the transitions.

#include "tests/ui/scenes/Scene.h"
#include "ui/dialogs/CommonHelpers.h"
#include "ui/dialogs/ImageAlertDialog.h"
#include "ui/dialogs/SteganogramDialog.h"
#include "ui/platform/FileNames.h"
#include "ui/platform/Font.h"
#include "ui/platform/Localization.h"
#include "ui/platform/NamedImages.h"
#include "ui/platform/Presenter.h"

#include <QFontMetrics>
#include <QPainter>
#include <QTest>

using namespace ui::dialogs;
using namespace ui::platform;

namespace {
// A message dialog with one button ("OK", as the main screen's), or Cancel and Continue, or a
// third beside them.
ImageAlertDialog* messageDialog(const QString& title, const QString& message, const QString& image, int buttons,
                                int alignment, bool textField = false)
{
    auto* dialog = new ImageAlertDialog(title, message, namedImage(image), alignment, 3, false, textField);
    if (buttons == 1) {
        dialog->addButton(new DefaultButton(QStringLiteral("OK"), 40, true, 1, {}));
        return dialog;
    }
    dialog->addButton(new CancelButton(localized(QStringLiteral("common_text_cancel")), 40, true, 0, {}));
    if (buttons > 2) {
        dialog->addButton(new DefaultButton(localized(QStringLiteral("Save to file")), 40, true, 2, {}));
    }
    dialog->addButton(new DefaultButton(localized(QStringLiteral("common_text_continue")), 40, true, 1, {}));
    return dialog;
}

// The report after a steganogram was made, as the main screen writes it.
QString reportMessage()
{
    return localized(QStringLiteral("common_text_algorithm")) + QStringLiteral(": <b>AES (256 bit) + F5</b><br/><br/>") +
           localized(QStringLiteral("common_text_outputFile")) + QStringLiteral(": <b>holiday.JPG</b><br/><br/>") +
           localized(QStringLiteral("common_text_album")) + QStringLiteral(": <b>Album Q.V.R.</b>");
}
}  // namespace

VEILTEXT_SCENE("dialog-error")
{
    auto* dialog = messageDialog(localized(QStringLiteral("Error")),
                                 localized(QStringLiteral("Incorrect password or corrupted data")),
                                 QStringLiteral("Cancel-Large.png"), 1, 0);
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
                auto* dialog = messageDialog(localized(QStringLiteral("common_text_encryptionReport")), reportMessage(),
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
    auto* dialog = messageDialog(localized(QStringLiteral("Save Unencrypted Text to File")),
                                 localized(QStringLiteral("common_text_enterFilename")), QString(), 2, 0, true);
    dialog->setTextFieldText(QStringLiteral("notes"));
    Presenter::shared().topController()->present(dialog, true);
    ctx.settle();
    ctx.shot();
}

VEILTEXT_SCENE("dialog-confirmation")
{
    // Copying an encrypted text that no longer belongs to the plain text.
    auto* dialog = messageDialog(localized(QStringLiteral("common_text_continue")),
                                 localized(QStringLiteral("warning_redTextCopy")), QStringLiteral("Question-Large.png"), 2, 0);
    Presenter::shared().topController()->present(dialog, true);
    ctx.settle();
    ctx.shot();
}

VEILTEXT_SCENE("dialog-note")
{
    auto* dialog = messageDialog(localized(QStringLiteral("steganography_importantNote_Title")),
                                 localized(QStringLiteral("steganography_importantNote_message")),
                                 QStringLiteral("Info-Red-Large.png"), 2, 0);
    Presenter::shared().topController()->present(dialog, true);
    ctx.settle();
    ctx.shot();
}

VEILTEXT_SCENE("dialog-filename-flash")
{
    // A blank name confirmed: the field flashes red for 0.25 s and back, and the dialog stays.
    auto* dialog = messageDialog(localized(QStringLiteral("steganography_title_parameters")),
                                 localized(QStringLiteral("common_text_enterFilename")), QString(), 2, 0, true);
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

// A name longer than the file system takes, confirmed: the dialog stays with the name and says
// the bound in place of its message.
VEILTEXT_SCENE("dialog-filename-too-long")
{
    auto* dialog = messageDialog(localized(QStringLiteral("Save Unencrypted Text to File")),
                                 localized(QStringLiteral("common_text_enterFilename")), QString(), 2, 0, true);
    dialog->setTextFieldText(QString(300, QLatin1Char('n')));
    dialog->setTextFieldCheck([](const QString& text) { return FileNames::tooLongMessage(text, 4); });
    Presenter::shared().topController()->present(dialog, true);
    ctx.settle();
    for (const auto& button : dialog->buttons()) {
        if (button && button->buttonID() == 1) {
            dialog->buttonTapped(button.data());
        }
    }
    ctx.settle();
    ctx.shot();
}

// The replace question for a name that is a link.
VEILTEXT_SCENE("dialog-replace-link")
{
    auto* dialog = messageDialog(localized(QStringLiteral("Replace File")),
                                 localized(QStringLiteral("warning_fileIsLink"))
                                     .replace(QLatin1String("{0}"), QStringLiteral("link.txt"))
                                     .replace(QLatin1String("{1}"), QStringLiteral("/home/someone/elsewhere/notes.txt")),
                                 QStringLiteral("Question-Large.png"), 2, 0);
    Presenter::shared().topController()->present(dialog, true);
    ctx.settle();
    ctx.shot();
}

// The longest of the dialogs' titles in the language, beside an icon at the narrowest width: it
// wraps within the title line.
VEILTEXT_SCENE("dialog-long-title")
{
    ctx.resize(320, 700);
    QString title;
    const QFontMetrics metrics(ui::platform::systemFont(18, true));
    for (const char* key : {"Save Unencrypted Text to File", "Save Encrypted Text to File", "steganography_title_parameters",
                            "common_text_encryptionReport", "steganography_importantNote_Title", "Replace File", "Error"}) {
        const QString candidate = localized(QLatin1String(key));
        if (metrics.horizontalAdvance(candidate) > metrics.horizontalAdvance(title)) {
            title = candidate;
        }
    }
    auto* dialog = messageDialog(title, localized(QStringLiteral("common_text_enterFilename")),
                                 QStringLiteral("Info-Large.png"), 2, 0);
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

// Each transition style caught part of the way in: the bounce from above and from below, the
// zoom and the fade, over the main screen's colours.
VEILTEXT_SCENE("dialog-transitions")
{
    const struct {
        int style;
        const char* name;
        double at;
    } styles[] = {{0, "bounce-up", 120}, {1, "bounce-down", 120}, {2, "zoom", 100}, {3, "fade", 60}};
    for (const auto& s : styles) {
        QString message = localized(QStringLiteral("warning_fileAlreadyExists"));
        message.replace(QLatin1String("{0}"), CommonHelpers::htmlEscaped(QStringLiteral("notes & plans.txt")));
        auto* dialog = new ImageAlertDialog(localized(QStringLiteral("Replace File")), message,
                                            namedImage(QStringLiteral("Question-Large.png")), 0, s.style, false);
        dialog->addButtons({new CancelButton(localized(QStringLiteral("common_text_cancel")), 40, true, 0, {}),
                            new DefaultButton(localized(QStringLiteral("common_text_continue")), 40, true, 1, {})});
        Presenter::shared().topController()->present(dialog, true);
        ctx.advance(s.at);
        ctx.shot(QString::fromLatin1(s.name));
        ctx.settle();
        Presenter::shared().topController()->dismiss(false);
        ctx.settle();
    }
}
