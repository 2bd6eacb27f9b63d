#include "ui/screens/main/TextAreaPanel.h"

#include "ui/platform/Font.h"
#include "ui/platform/Layer.h"
#include "ui/platform/Localization.h"
#include "ui/screens/shared/FlexRow.h"

#include <QVBoxLayout>

namespace ui::screens {

using platform::localized;

const TextAreaPanel::Names TextAreaPanel::plainNames = {
    "decryptedTextViewContainer", "loadDecButton",     "saveDecButton", "shareDecButton",
    "pasteDecButton",             "unencCounterLabel", "doneDecButton", "decryptedTextView"};
const TextAreaPanel::Names TextAreaPanel::encryptedNames = {
    "encryptedTextViewContainer", "loadEncButton",   "saveEncButton", "shareEncButton",
    "pasteEncButton",             "encCounterLabel", "doneEncButton", "encryptedTextView"};

ScreenButton* makeScreenButton(QWidget* parent, const char* name, const QString& title)
{
    auto* button = new ScreenButton(title, parent);
    button->setObjectName(QLatin1String(name));
    button->setFont(platform::systemFont(15));
    button->setMinimumHeight(34);
    platform::Layer::of(button)->setCornerRadius(4);
    return button;
}

bool TextAreaPanel::fitsTextAreas(QStringView text)
{
    return text.size() <= maxTextLength && platform::TextView::longestParagraph(text) <= maxParagraphLength;
}

TextAreaPanel::TextAreaPanel(const Names& names, int tag, QWidget* parent) : View(parent)
{
    setObjectName(QLatin1String(names.panel));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);

    auto* row = new FlexRow;
    row->setLineHeight(34);
    loadButton = makeScreenButton(this, names.load, localized(QStringLiteral("Load")));
    saveButton = makeScreenButton(this, names.save, localized(QStringLiteral("Save")));
    shareButton = makeScreenButton(this, names.share, localized(QStringLiteral("Copy")));
    pasteButton = makeScreenButton(this, names.paste, localized(QStringLiteral("Paste")));
    counterLabel = new FitLabel(this);
    counterLabel->setObjectName(QLatin1String(names.counter));
    counterLabel->setText(QStringLiteral("0"));
    counterLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // Room for five digits at the smallest size.
    counterLabel->setMinimumWidth(34);
    doneButton = makeScreenButton(this, names.done, localized(QStringLiteral("Done")));
    // Its place is kept while it is hidden: the row is laid out as if it showed, so that starting
    // to edit moves nothing and changes no title's size; it stands left of the counter, which
    // keeps the row's end.
    keepPlaceWhenHidden(doneButton);
    doneButton->hide();
    // No Tab stop: it shows only while its area is edited, and leaving the area (Tab, Shift+Tab,
    // Escape) does what it does; a stop that hides as it takes the focus would throw the focus
    // back into the area.
    doneButton->setFocusPolicy(Qt::NoFocus);
    for (ScreenButton* b : {loadButton, saveButton, shareButton, pasteButton}) {
        b->setMinimumWidth(50);
        row->addWidget(b, 0, 0);
    }
    row->addStretch(1, 1);
    row->addWidget(doneButton, 0, 1);
    row->addWidget(counterLabel, 0, 1);
    column->addLayout(row);

    textView = new platform::TextView(this);
    textView->setObjectName(QLatin1String(names.area));
    textView->setTag(tag);
    column->addWidget(textView, 1);
}

}  // namespace ui::screens
