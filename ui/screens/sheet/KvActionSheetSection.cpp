/*
 * Builds one section of an action sheet from optional title and message labels plus either a
 * column of styled buttons or a caller's widget, and stacks them vertically on request. The
 * constructors create the children and parent them to the section, and the static factories only
 * wrap those constructors with new. Each button's click lambda calls buttonPressed, which joins
 * the button's row and the section's index into an IndexPath for buttonPressedBlock, so index and
 * the block must be set before presses reach the sheet. layoutForWidth reads the children's
 * current sizes and sets every frame, so it must run again whenever text, buttons or the content's
 * height change.
 */
#include "ui/screens/sheet/KvActionSheetSection.h"

#include "ui/platform/Font.h"
#include "ui/platform/Localization.h"
#include "ui/platform/NamedColors.h"
#include "ui/platform/NamedImages.h"

#include <QFontMetricsF>
#include <QLabel>

#include <cmath>

namespace ui::screens {

namespace {
// With width 300, each part is 290 wide at x = 5.
constexpr double gap = 5;  // between the parts, and around them
constexpr double buttonHeight = 40;

// Text is shown as plain text, so markup is displayed literally. oneLine turns word wrap off,
// which lets layoutForWidth take the title's height from sizeHint alone.
QLabel* makeLabel(QWidget* parent, const QString& text, const QFont& font, const QColor& color, bool oneLine)
{
    auto* label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(!oneLine);
    label->setFont(font);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
    label->setText(text);
    return label;
}

void setFrame(QWidget* widget, const QRectF& frame)
{
    // toRect rounds the frame to whole pixels before it reaches the widget's platform layer.
    platform::Layer::of(widget)->setFrame(frame.toRect());
}
}  // namespace

KvActionSheetSection::KvActionSheetSection(const std::optional<QString>& titleText,
                                           const std::optional<QString>& messageText, const QStringList& buttonTitles,
                                           unsigned buttonStyle)
{
    // Each title becomes a button whose row is its position in buttonTitles. An empty list leaves
    // a section with only its labels.
    addTitleAndMessage(titleText, messageText);
    for (const QString& buttonTitle : buttonTitles) {
        addButton(makeButtonWithTitle(buttonTitle, buttonStyle));
    }
}

KvActionSheetSection::KvActionSheetSection(const std::optional<QString>& titleText,
                                           const std::optional<QString>& messageText, const QStringList& buttonTitles,
                                           const QStringList& buttonImages, unsigned buttonStyle)
{
    // This constructor builds its labels itself: the title gets an 18-point bold font rather than
    // addTitleAndMessage's 14, and a message label is always created.
    if (titleText) {
        title = makeLabel(this, *titleText, platform::systemFont(18, true),
                          platform::namedColor(QStringLiteral("DialogTitle")), true);
    }
    // The message label is there even without a message: empty, in a tiny font, it still takes
    // its gap in the stack.
    if (messageText) {
        message = makeLabel(this, *messageText, platform::systemFont(12),
                            platform::namedColor(QStringLiteral("DialogTitle")), false);
    } else {
        message = makeLabel(this, QString(), platform::systemFont(2),
                            platform::namedColor(QStringLiteral("DialogTitle")), false);
    }
    for (qsizetype i = 0; i < buttonTitles.size(); ++i) {
        // QList::value returns an empty name when there are fewer images than titles, so every
        // title still gets a button; extra image names are ignored.
        addButton(makeButtonWithTitleAndImage(buttonTitles[i], buttonImages.value(i), buttonStyle));
    }
}

KvActionSheetSection::KvActionSheetSection(const std::optional<QString>& titleText,
                                           const std::optional<QString>& messageText, QWidget* contentView)
{
    addTitleAndMessage(titleText, messageText);
    // content is a QPointer, so if the caller later destroys the view, layoutForWidth skips it. A
    // null view leaves a section with only a title and a message.
    content = contentView;
    if (contentView != nullptr) {
        // Reparenting makes the section own the view, and show() is needed because a widget given
        // a new parent starts out hidden.
        contentView->setParent(this);
        contentView->show();
    }
}

KvActionSheetSection* KvActionSheetSection::sectionWithTitle(const std::optional<QString>& title,
                                                             const std::optional<QString>& message,
                                                             const QStringList& buttonTitles, unsigned buttonStyle)
{
    return new KvActionSheetSection(title, message, buttonTitles, buttonStyle);
}

KvActionSheetSection* KvActionSheetSection::sectionWithTitleAndImage(const std::optional<QString>& title,
                                                                     const std::optional<QString>& message,
                                                                     const QStringList& buttonTitles,
                                                                     const QStringList& buttonImages,
                                                                     unsigned buttonStyle)
{
    return new KvActionSheetSection(title, message, buttonTitles, buttonImages, buttonStyle);
}

KvActionSheetSection* KvActionSheetSection::sectionWithTitle(const std::optional<QString>& title,
                                                             const std::optional<QString>& message,
                                                             QWidget* contentView)
{
    return new KvActionSheetSection(title, message, contentView);
}

KvActionSheetSection* KvActionSheetSection::cancelSection()
{
    // Style 1 makes the single Cancel button bold, since setButtonStyle passes style == 1 to
    // systemFont; the button's row is 0.
    return new KvActionSheetSection(std::nullopt, std::nullopt, {platform::localized(QStringLiteral("Cancel"))}, 1);
}

void KvActionSheetSection::addTitleAndMessage(const std::optional<QString>& titleText,
                                              const std::optional<QString>& messageText)
{
    // Only labels whose text is given are created. A missing message leaves message null, so
    // layoutForWidth spends no gap on it.
    if (titleText) {
        // The sheet's own colours, as the other sections': black does not read on the dark card.
        title = makeLabel(this, *titleText, platform::systemFont(14, true),
                          platform::namedColor(QStringLiteral("DialogTitle")), true);
    }
    if (messageText) {
        message = makeLabel(this, *messageText, platform::systemFont(12),
                            platform::namedColor(QStringLiteral("DialogTitle")), false);
    }
}

void KvActionSheetSection::addButton(KvButton* button)
{
    // row is the count before appending, so rows run 0, 1, 2 in the order buttons are added,
    // matching their positions in buttonList.
    button->row = static_cast<unsigned>(buttonList.size());
    button->setParent(this);
    button->show();
    buttonList.append(button);
}

void KvActionSheetSection::setButtonStyle(unsigned style, qsizetype index)
{
    // index is signed, so negative values are caught here too.
    if (index < 0 || index >= buttonList.size()) {
        qWarning("ERROR: Index out of bounds");
        return;
    }
    setButtonStyle(style, buttonList[index]);
}

void KvActionSheetSection::setButtonStyle(unsigned style, KvButton* button)
{
    // Styles above 4 return before anything changes, so the default case below is reached only by
    // style 4.
    if (button == nullptr || style > 4) {
        return;
    }
    struct Look {
        QColor title;
        QColor normal;
        QColor pressed;
    };
    Look look;
    switch (style) {
    // Plain and bold share their colours; the two differ only in the font weight set after the
    // switch.
    case 0:
    case 1:
        look = {platform::namedColor(QStringLiteral("DialogMessage")),
                platform::namedColor(QStringLiteral("ButtonMenuBackground")),
                platform::namedColor(QStringLiteral("ButtonMenuBorder"))};
        break;
    // Red, green and blue buttons: shades dark enough for their white titles (4.5:1 and more),
    // pressed a shade darker.
    case 2:
        look = {Qt::white, QColor(192, 57, 43), QColor(150, 40, 30)};
        break;
    case 3:
        look = {Qt::white, QColor(30, 130, 76), QColor(24, 106, 59)};
        break;
    default:
        look = {Qt::white, QColor(41, 108, 170), QColor(30, 85, 140)};
        break;
    }
    button->setFont(platform::systemFont(15, style == 1));
    button->setTitleColor(look.title);
    // Both backgrounds are 1 x 1 images stretched over the button: the first is the normal state
    // and the second the pressed state. The border reuses the pressed colour.
    button->setBackgroundImage(pixelImageWithColor(look.normal), false);
    button->setBackgroundImage(pixelImageWithColor(look.pressed), true);
    button->layer()->setBorderColor(look.pressed);
}

QImage KvActionSheetSection::pixelImageWithColor(const QColor& color)
{
    // Format_RGB32 carries no alpha, so a translucent colour fills as opaque.
    QImage image(1, 1, QImage::Format_RGB32);
    image.fill(color);
    return image;
}

KvButton* KvActionSheetSection::makeButtonWithTitle(const QString& buttonTitle, unsigned style)
{
    // The button has no parent until addButton adopts it.
    auto* button = new KvButton;
    platform::Layer* layer = button->layer();
    layer->setCornerRadius(2);
    layer->setMasksToBounds(true);
    layer->setBorderWidth(1);
    button->setText(buttonTitle);
    // The section is the connection's context object, so the connection ends when either the
    // button or the section is destroyed.
    connect(button, &QAbstractButton::clicked, this, [this, button] { buttonPressed(button); });
    // Styling comes after the corner radius and border width are set; setButtonStyle supplies the
    // border colour.
    setButtonStyle(style, button);
    return button;
}

KvButton* KvActionSheetSection::makeButtonWithTitleAndImage(const QString& buttonTitle, const QString& imageName,
                                                            unsigned style)
{
    KvButton* button = makeButtonWithTitle(buttonTitle, style);
    button->setTitleAlignedLeft(true, 43);
    button->setIconImage(platform::namedImage(imageName));
    return button;
}

void KvActionSheetSection::buttonPressed(KvButton* button)
{
    // A press before the sheet sets buttonPressedBlock is dropped. For example, the third button
    // of the section at index 1 reports {2, 1}.
    if (buttonPressedBlock && button != nullptr) {
        buttonPressedBlock(IndexPath{button->row, index});
    }
}

void KvActionSheetSection::setUpForContinuous(bool continuous)
{
    platform::Layer* look = layer();
    // The continuous look hides the shadow only through opacity 0; its colour, offset and radius
    // stay as they were, so switching back sets them all again.
    if (continuous) {
        look->setBackgroundColor(Qt::transparent);
        look->setCornerRadius(0);
        look->setShadowOpacity(0);
        return;
    }
    look->setBackgroundColor(platform::namedColor(QStringLiteral("DialogBackground")));
    look->setCornerRadius(3);
    look->setShadowColor(Qt::black);
    look->setShadowOffset(QPointF(0, 0));
    look->setShadowRadius(4);
    look->setShadowOpacity(0.2);
}

QRectF KvActionSheetSection::layoutForWidth(double width)
{
    // Example at width 300 with a 20-high title, no message and two buttons: the title sits at y
    // 5, the buttons at y 30 and 75, and the frame is 300 x 120.
    const double inner = width - 2 * gap;
    double y = gap;
    if (title != nullptr) {
        // One line, as high as the label wants to be.
        const double height = title->sizeHint().height();
        setFrame(title, QRectF(gap, y, inner, height));
        y += height + gap;
    }
    if (message != nullptr) {
        double height = 0;
        // An empty message keeps height 0 and adds only its trailing gap. Otherwise the wrapped
        // text is measured at the inner width, and ceil keeps a fractional height from clipping
        // the last line.
        if (!message->text().isEmpty()) {
            const QRectF bounds =
                QFontMetricsF(message->font())
                    .boundingRect(QRectF(0, 0, inner, width), Qt::TextWordWrap | Qt::AlignHCenter, message->text());
            height = std::ceil(bounds.height());
        }
        setFrame(message, QRectF(gap, y, inner, height));
        y += height + gap;
    }
    for (KvButton* button : buttonList) {
        setFrame(button, QRectF(gap, y, inner, buttonHeight));
        y += buttonHeight + gap;
    }
    if (content) {
        // The content keeps its current height; only its position and width are set here, so the
        // view must be sized before layout.
        const double height = platform::Layer::of(content.data())->frame().height();
        setFrame(content.data(), QRectF(gap, y, inner, height));
        y += height + gap;
    }
    // The frame sits at the origin; placing the section is left to the caller.
    const QRectF frame(0, 0, width, y);
    setFrame(this, frame);
    return frame;
}

}  // namespace ui::screens
