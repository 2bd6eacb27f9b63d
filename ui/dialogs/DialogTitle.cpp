/*
 * Gives a dialog title label its shared font, colour, left alignment and word wrap.
 */
#include "ui/dialogs/DialogTitle.h"

#include "ui/platform/Font.h"
#include "ui/platform/NamedColors.h"

#include <QLabel>

namespace ui::dialogs {

void styleDialogTitle(QLabel* title)
{
    title->setFont(platform::systemFont(18, true));
    title->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    title->setWordWrap(true);
    // Plain text, so markup in a title, such as a file name, is shown literally.
    title->setTextFormat(Qt::PlainText);
    QPalette p = title->palette();
    p.setColor(QPalette::WindowText, platform::namedColor(QStringLiteral("DialogTitle")));
    title->setPalette(p);
}

}  // namespace ui::dialogs
