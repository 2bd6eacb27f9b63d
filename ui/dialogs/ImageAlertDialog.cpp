/*
 * Builds an overcard alert dialog whose content is a title line (an optional icon beside a
 * wrapping title), a separator, an HTML message and an optional text field. ImageAlertDialog makes
 * an ImageAlertDialogViewController through makeContent; its loadView creates the
 * ImageAlertDialogView, which places its parts by hand on each resize using the same height rules
 * that heightForWidth reports. HtmlMessageLabel paints an HtmlDocument at its own width. On
 * confirmation, confirmingStep checks the field, flashes it red and shows the refusal as the
 * message, or returns a step that hands the dialog tag and trimmed text to the delegate.
 */
#include "ui/dialogs/ImageAlertDialog.h"

#include "ui/dialogs/CommonHelpers.h"
#include "ui/dialogs/DialogTitle.h"
#include "ui/platform/Animation.h"
#include "ui/platform/Device.h"
#include "ui/platform/Font.h"
#include "ui/platform/NamedColors.h"

#include <QAbstractTextDocumentLayout>
#include <QGuiApplication>
#include <QPainter>
#include <QTextBlock>

#include <algorithm>
#include <cmath>

namespace ui::dialogs {

using platform::performWithoutAnimation;

namespace {
// The title line's minimum height; it holds the 48-point icon with 10 points above and below.
constexpr int titleLineHeight = 68;
constexpr int iconHeight = 48;
// The least height of a one-line title, and the floor for a wrapped one.
constexpr int titleHeight = 20;
constexpr int sideMargin = 10;
constexpr int fieldHeight = 34;

// The title's height at width: 20 points for a line, unless the script's marks reach further
// above or below; a title that wraps takes its lines.
int titleHeightFor(const QLabel* label, int width)
{
    const QString text = label->text();
    const QFontMetrics metrics(label->font());
    // With no text or no room there is nothing to measure, so the one-line minimum is used.
    if (text.isEmpty() || width <= 0) {
        return titleHeight;
    }
    // Wider than the room means the title wraps, since styleDialogTitle turns on word wrap; the
    // label's own height for that width is used.
    if (metrics.horizontalAdvance(text) > width) {
        return std::max(label->heightForWidth(width), titleHeight);
    }
    // One line, centred: grow until its ink is inside.
    const QRect ink = metrics.tightBoundingRect(text);
    // Tries heights from 20 upward, centring the font's line box in each, until the text's ink
    // fits. Example: line height 22, ascent 17, ink from -18 to 4. At h 20 the baseline is -1 + 17
    // = 16 and the ink top is at -2, which is outside. At h 24 the baseline is 18, the ink spans 0
    // to 22, and 24 is returned.
    for (int h = titleHeight; h < titleLineHeight; ++h) {
        const int baseline = (h - metrics.height()) / 2 + metrics.ascent();
        if (baseline + ink.top() >= 0 && baseline + ink.bottom() <= h - 1) {
            return h;
        }
    }
    // Ink that does not fit even below 68 takes the full line height.
    return titleLineHeight;
}

// The text field's background as an animatable value (the flash).
class FieldBackground : public QObject {
    Q_OBJECT
    Q_PROPERTY(QColor color READ color WRITE setColor)
public:
    // Parented to the field, so flashTextField finds it again with findChild and it is destroyed
    // with the field.
    explicit FieldBackground(QLineEdit* field) : QObject(field), field(field) {}
    // The colour the field has when it is not flashing: a flash begun during another returns to
    // it too, not to the red it was caught in.
    QColor resting;
    // The colour is the palette's Base role, so animating this property repaints the field's
    // background.
    QColor color() const { return field->palette().color(QPalette::Base); }
    void setColor(const QColor& c)
    {
        QPalette p = field->palette();
        p.setColor(QPalette::Base, c);
        field->setPalette(p);
    }

private:
    QLineEdit* field;
};
}  // namespace

// ---- HtmlMessageLabel ----------------------------------------------------------------------------

HtmlMessageLabel::HtmlMessageLabel(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("messageLabel"));
    // Mouse events pass through, so the message takes no clicks and text cannot be selected in it.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    // Height for width lets the view's sizing ask how tall the wrapped message is at a given
    // width.
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void HtmlMessageLabel::setDocument(std::unique_ptr<HtmlDocument> document)
{
    // Takes ownership; any previous document is destroyed here, and null leaves an empty label of
    // height 0.
    doc = std::move(document);
    if (doc) {
        // No margin, so the text starts at the label's edge and heightForWidth matches what is
        // drawn.
        doc->setDocumentMargin(0);
        doc->setDefaultFont(font());
        // A colour set before the document arrived is applied now. An invalid colour keeps the
        // markup's own colours.
        if (textColor.isValid()) {
            doc->recolour(textColor);
        }
        QTextOption option = doc->defaultTextOption();
        option.setAlignment(align);
        doc->setDefaultTextOption(option);
    }
    // The height depends on the new document, so containers must ask again.
    updateGeometry();
    update();
}

void HtmlMessageLabel::setColor(const QColor& color)
{
    textColor = color;
    if (doc && color.isValid()) {
        doc->recolour(color);
    }
    update();
}

void HtmlMessageLabel::setAlignment(Qt::Alignment alignment)
{
    align = alignment;
    if (doc) {
        QTextOption option = doc->defaultTextOption();
        option.setAlignment(alignment);
        doc->setDefaultTextOption(option);
        // Blocks that carry their own alignment from the HTML ignore the default option, so each
        // block's format is set too.
        for (QTextBlock b = doc->begin(); b.isValid(); b = b.next()) {
            QTextCursor c(b);
            QTextBlockFormat f = b.blockFormat();
            f.setAlignment(alignment);
            c.setBlockFormat(f);
        }
    }
    update();
}

int HtmlMessageLabel::heightForWidth(int width) const
{
    if (!doc) {
        return 0;
    }
    // Lays the shared document out at this width; paintEvent resets it to the real width before
    // drawing. A width of at least 1 avoids a zero or negative layout width.
    doc->setTextWidth(std::max(1, width));
    // Rounded up so the last line is not clipped: 41.3 becomes 42.
    return static_cast<int>(std::ceil(doc->size().height()));
}

QSize HtmlMessageLabel::sizeHint() const
{
    // Before the first layout the width is 0, so a 300-point guess is used.
    const int w = width() > 0 ? width() : 300;
    return {w, heightForWidth(w)};
}

void HtmlMessageLabel::paintEvent(QPaintEvent*)
{
    if (!doc) {
        return;
    }
    QPainter p(this);
    // A heightForWidth call may have left another width on the document, so it is laid out again
    // at the label's width.
    doc->setTextWidth(width());
    QAbstractTextDocumentLayout::PaintContext context;
    if (textColor.isValid()) {
        context.palette.setColor(QPalette::Text, textColor);
    }
    doc->documentLayout()->draw(&p, context);
}

// ---- ImageAlertDialogView ------------------------------------------------------------------------

ImageAlertDialogView::ImageAlertDialogView(bool useTextField, bool useImage)
    : withTextField(useTextField), withImage(useImage)
{
    setObjectName(QStringLiteral("imageAlertDialogView"));
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);

    // The line holds the icon and the title, so their geometry is relative to it and the side
    // margin is applied once.
    line = new QWidget(this);
    line->setObjectName(QStringLiteral("titleLine"));
    icon = new QLabel(line);
    icon->setObjectName(QStringLiteral("imageView"));
    icon->setScaledContents(false);
    icon->setAlignment(Qt::AlignCenter);
    // Without an image the icon stays hidden and titleLeft is 0.
    icon->setVisible(useImage);
    title = new QLabel(line);
    title->setObjectName(QStringLiteral("titleLabel"));
    // One title style for every dialog, with an icon or without.
    styleDialogTitle(title);

    separator = new platform::View(this);
    separator->setObjectName(QStringLiteral("delimiter"));
    separator->layer()->setBackgroundColor(platform::namedColor(QStringLiteral("DialogSeparator")));

    message = new HtmlMessageLabel(this);
    message->setFont(platform::systemFont(15));
    // An invalid colour keeps the message markup's own colour until setMessageColor gives one.
    message->setColor(QColor());

    field = new platform::TextField(this);
    field->setObjectName(QStringLiteral("textField"));
    // A placeholder; layoutParts sets the real geometry on the first resize.
    field->setGeometry(20, 100, 80, 40);
    field->setFont(platform::systemFont(15));
    field->setClearButtonEnabled(true);
    field->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // The view is the field's delegate and receives its character-change and begin-editing
    // callbacks below.
    field->setDelegate(this);
    field->setVisible(useTextField);
    if (!useTextField) {
        // A hidden field must not take keyboard focus.
        field->setFocusPolicy(Qt::NoFocus);
    }
}

QColor ImageAlertDialogView::titleColor() const
{
    return title->palette().color(QPalette::WindowText);
}

void ImageAlertDialogView::setTitleColor(const QColor& color)
{
    QPalette p = title->palette();
    p.setColor(QPalette::WindowText, color);
    title->setPalette(p);
}

QFont ImageAlertDialogView::messageFont() const
{
    return message->font();
}

void ImageAlertDialogView::setMessageFont(const QFont& font)
{
    message->setFont(font);
    // setDocument copies the font only when the document arrives, so a later font must reach the
    // document as well.
    if (message->document() != nullptr) {
        message->document()->setDefaultFont(font);
    }
    updateGeometry();
}

bool ImageAlertDialogView::textFieldShouldChangeCharacters(platform::TextField*, int, int,
                                                           const QString& replacement)
{
    // No filter, or a deletion (empty replacement), is always allowed.
    if (!textFieldFilter || replacement.isEmpty()) {
        return true;
    }
    // Compares code points, so a character outside the basic plane is matched whole. An empty
    // filter string refuses every insertion when positive and allows all when negative.
    const QList<uint> filter = textFieldFilter->toUcs4();
    const QList<uint> inserted = replacement.toUcs4();
    // Positive: every inserted character must be in the filter, so with digits only, pasting "12a"
    // is refused whole. Negative: none may be in it.
    if (textFieldFilterPositive) {
        return std::all_of(inserted.begin(), inserted.end(), [&](uint c) { return filter.contains(c); });
    }
    return std::none_of(inserted.begin(), inserted.end(), [&](uint c) { return filter.contains(c); });
}

void ImageAlertDialogView::textFieldDidBeginEditing(platform::TextField* textField)
{
    // A click that brought the focus places the cursor right after this, as it should.
    textField->selectAll();
}

int ImageAlertDialogView::titleLineHeightFor(int width) const
{
    // Uses the same inner width as layoutParts, so the reported height matches the laid-out one.
    const int inner = std::max(1, width - 2 * sideMargin);
    const int titleWidth = std::max(0, inner - titleLeft());
    // The line grows with a title of several lines, keeping its margins above and below.
    return std::max(titleLineHeight, titleHeightFor(title, titleWidth) + 2 * dialogTitleMargin);
}

int ImageAlertDialogView::titleLeft() const
{
    if (!withImage) {
        return 0;
    }
    // The icon's width follows the pixmap's aspect at 48 points high: 200×100 gives 96, so the
    // title starts at 106. With no pixmap it is taken as square.
    const QPixmap pm = icon->pixmap();
    int iconWidth = iconHeight;
    if (!pm.isNull() && pm.height() > 0) {
        iconWidth = static_cast<int>(std::lround(static_cast<double>(pm.width()) / pm.height() * iconHeight));
    }
    return iconWidth + 10;
}

int ImageAlertDialogView::heightForWidth(int width) const
{
    const int inner = std::max(1, width - 2 * sideMargin);
    int h = titleLineHeightFor(width) + 1 + 10 + message->heightForWidth(inner);
    if (withTextField) {
        h += 10 + fieldHeight;
    }
    return h + 20;
}

QSize ImageAlertDialogView::sizeHint() const
{
    const int w = width() > 0 ? width() : 320;
    return {w, heightForWidth(w)};
}

void ImageAlertDialogView::resizeEvent(QResizeEvent* event)
{
    View::resizeEvent(event);
    // The parts are placed by hand rather than by a layout, so every resize places them again.
    layoutParts(width());
}

void ImageAlertDialogView::layoutParts(int width)
{
    const int inner = std::max(1, width - 2 * sideMargin);
    const int lineHeight = titleLineHeightFor(width);
    line->setGeometry(sideMargin, 0, inner, lineHeight);
    const int titleX = titleLeft();
    if (withImage) {
        // The icon is centred in the line and spans titleLeft minus its 10-point gap: in a
        // 68-point line it sits at 10.
        icon->setGeometry(0, (lineHeight - iconHeight) / 2, titleX - 10, iconHeight);
    }
    // A title longer than a line wraps; its line grows with it.
    const int titleWidth = std::max(0, inner - titleX);
    const int th = titleHeightFor(title, titleWidth);
    // Lines' boxes hold room above the letters that they do not below: a title of several lines
    // moves by half the difference, so that its letters have the same room above and below.
    int shift = 0;
    // Only a title taller than one line moves. Example: 6 points of room above the ink and 2 below
    // give a shift of 2 upward.
    if (th > title->fontMetrics().lineSpacing()) {
        const QFontMetrics metrics = title->fontMetrics();
        const QRect ink = metrics.tightBoundingRect(title->text());
        const int above = metrics.ascent() + ink.top();
        const int below = metrics.descent() - ink.bottom() - 1;
        shift = (above - below) / 2;
    }
    title->setGeometry(titleX, (lineHeight - th) / 2 - shift, titleWidth, th);
    // The separator spans the whole width, margins included, directly under the title line.
    separator->setGeometry(0, lineHeight, width, 1);
    const int mh = message->heightForWidth(inner);
    message->setGeometry(sideMargin, lineHeight + 1 + 10, inner, mh);
    if (withTextField) {
        // bottom() is y + height - 1, so +1 reaches the message's end: a message at 79 of height
        // 40 puts the field at 129.
        field->setGeometry(sideMargin, message->geometry().bottom() + 1 + 10, inner, fieldHeight);
    }
}

// ---- ImageAlertDialogViewController ------------------------------------------------------------

ImageAlertDialogViewController::ImageAlertDialogViewController(bool useTextField, bool useImage)
    : withTextField(useTextField), withImage(useImage)
{
}

void ImageAlertDialogViewController::loadView()
{
    // The view is created with the flags fixed at construction; they cannot change later.
    setView(new ImageAlertDialogView(withTextField, withImage));
}

ImageAlertDialogView* ImageAlertDialogViewController::dialogView()
{
    // The cast rests on the view being the one loadView created.
    return static_cast<ImageAlertDialogView*>(view());
}

void ImageAlertDialogViewController::setTitle(const QString& title)
{
    dialogView()->titleLabel()->setText(title);
    // A new title can change the title line's height, so the layout follows it.
    animateLayout(dialogView());
}

void ImageAlertDialogViewController::setMessage(const QString& message)
{
    // Wraps the message in a font tag giving Arial, size 4.5 (read as 4) and a fixed grey. The
    // message is parsed as HTML, so outside text must be escaped first, as confirmingStep does.
    const QString markup = QStringLiteral("<font face='arial' size='4.5' color='#303030'>") + message +
                           QStringLiteral("</font>");
    dialogView()->messageLabel()->setDocument(htmlAttributedString(markup));
    // The view's height for width depends on the message, so its container must ask again.
    dialogView()->updateGeometry();
    animateLayout(dialogView());
}

void ImageAlertDialogViewController::setImage(const QImage& image)
{
    QLabel* icon = dialogView()->imageView();
    // A null image clears the icon; the view keeps a square 48-point slot for it.
    if (image.isNull()) {
        icon->clear();
        return;
    }
    // Aspect-fit into the 48-point line, at the screen's pixel density (the icons are drawn
    // twice as large as they show, for screens of two pixels per point).
    const qreal density = std::max<qreal>(1.0, qApp->devicePixelRatio());
    const int pixels = static_cast<int>(std::lround(iconHeight * density));
    QPixmap fitted = QPixmap::fromImage(image.height() == pixels ? image
                                                                  : image.scaledToHeight(pixels, Qt::SmoothTransformation));
    fitted.setDevicePixelRatio(density);
    icon->setPixmap(fitted);
}

void ImageAlertDialogViewController::setTextFieldText(const QString& text)
{
    dialogView()->textField()->setText(text);
}

QString ImageAlertDialogViewController::textFieldText()
{
    // The trimmed text is the one that callers and confirmingStep work with.
    return CommonHelpers::trimString(dialogView()->textField()->text());
}

void ImageAlertDialogViewController::setTitleFont(const QFont& font)
{
    dialogView()->setTitleFont(font);
    animateLayout(dialogView());
}

void ImageAlertDialogViewController::setTitleColor(const QColor& color)
{
    dialogView()->setTitleColor(color);
    animateLayout(dialogView());
}

void ImageAlertDialogViewController::setTitleTextAlignment(Qt::Alignment alignment)
{
    dialogView()->setTitleTextAlignment(alignment);
    animateLayout(dialogView());
}

void ImageAlertDialogViewController::setMessageFont(const QFont& font)
{
    dialogView()->setMessageFont(font);
    animateLayout(dialogView());
}

void ImageAlertDialogViewController::setMessageColor(const QColor& color)
{
    dialogView()->setMessageColor(color);
    animateLayout(dialogView());
}

void ImageAlertDialogViewController::setMessageTextAlignment(Qt::Alignment alignment)
{
    dialogView()->setMessageTextAlignment(alignment);
    animateLayout(dialogView());
}

// ---- ImageAlertDialog --------------------------------------------------------------------------

namespace {
ImageAlertDialogViewController* makeContent(const QString& title, const QString& message, const QImage& image,
                                            bool withTextField)
{
    // The icon slot exists only when an image is given.
    auto* content = new ImageAlertDialogViewController(withTextField, !image.isNull());
    content->setTitle(title);
    content->setMessage(message);
    content->setImage(image);
    if (!withTextField || platform::Device::isDarkStyle()) {
        // A message dialog takes the named colours. So does a text-field dialog on a dark card,
        // where the fixed greys of its message would not read.
        content->setMessageColor(platform::namedColor(QStringLiteral("DialogMessage")));
    }
    return content;
}
}  // namespace

// Integer overload for callers without the enum types; it builds a dialog without a text field.
ImageAlertDialog::ImageAlertDialog(const QString& title, const QString& message, const QImage& image,
                                   int buttonAlignment, long long transitionStyle, bool gestureDismissal,
                                   std::function<void()> completion)
    : ImageAlertDialog(title, message, image, buttonAlignment, transitionStyle, gestureDismissal, false,
                       std::move(completion))
{
}

// Converts the enums to the integer forms that the main constructor passes to OvercardDialog.
ImageAlertDialog::ImageAlertDialog(const QString& title, const QString& message, const QImage& image,
                                   OvercardButtonAlignment buttonAlignment, OvercardTransitionStyle transitionStyle,
                                   bool gestureDismissal, bool withTextField, std::function<void()> completion)
    : ImageAlertDialog(title, message, image, static_cast<int>(buttonAlignment),
                       static_cast<long long>(transitionStyle), gestureDismissal, withTextField, std::move(completion))
{
}

ImageAlertDialog::ImageAlertDialog(const QString& title, const QString& message, const QImage& image,
                                   int buttonAlignment, long long transitionStyle, bool gestureDismissal,
                                   bool withTextField, std::function<void()> completion)
    : OvercardDialog(makeContent(title, message, image, withTextField), buttonAlignment, transitionStyle,
                     gestureDismissal, std::move(completion))
{
    // The cast rests on contentController() returning the controller made by makeContent.
    controller = static_cast<ImageAlertDialogViewController*>(contentController());
    textFieldDialog = withTextField;
    setObjectName(QStringLiteral("imageAlertDialog"));
}

void ImageAlertDialog::setTextFieldText(const QString& text)
{
    controller->setTextFieldText(text);
}

QString ImageAlertDialog::getTextFieldText()
{
    return controller->textFieldText();
}

void ImageAlertDialog::setTextFieldFilterWithChars(const QString& characters, bool positive)
{
    // Applies only to later insertions; text already in the field is not checked.
    controller->dialogView()->textFieldFilter = characters;
    controller->dialogView()->textFieldFilterPositive = positive;
}

void ImageAlertDialog::setTextFieldCheck(std::function<std::optional<QString>(const QString& text)> check)
{
    textFieldCheck = std::move(check);
}

void ImageAlertDialog::setDelegate(QObject* object)
{
    // Kept as a plain object; delegate() and the confirming step accept it only if it is an
    // ImageAlertDialogDelegate.
    delegateObject = object;
}

ImageAlertDialogDelegate* ImageAlertDialog::delegate() const
{
    // A null result comes from an object that was destroyed or is not a delegate.
    return dynamic_cast<ImageAlertDialogDelegate*>(delegateObject.data());
}

// Gives an empty optional when the field's text is refused, after flashing the field, and
// otherwise the step to run.
std::optional<std::function<void()>> ImageAlertDialog::confirmingStep()
{
    const QString text = controller->dialogView()->textField()->text();
    // An empty or blank field is refused before the check runs.
    if (textFieldDialog && CommonHelpers::hasZeroTrimmedLength(text)) {
        flashTextField();
        return std::nullopt;
    }
    if (textFieldDialog && textFieldCheck) {
        // The check sees the trimmed text; a returned string is the reason, escaped and shown in
        // place of the message.
        if (const std::optional<QString> refusal = textFieldCheck(CommonHelpers::trimString(text))) {
            controller->setMessage(CommonHelpers::htmlEscaped(*refusal));
            flashTextField();
            return std::nullopt;
        }
    }
    // The tag and trimmed text are captured now, so the step reports what was confirmed even if
    // the field changes later.
    QVariantList data{QVariant::fromValue<qlonglong>(dialogTag), CommonHelpers::trimString(text)};
    // Guarded pointers let the step run after the dialog or delegate is gone; a missing delegate
    // means nothing is reported.
    QPointer<ImageAlertDialog> self(this);
    QPointer<QObject> target = delegateObject;
    const bool report = textFieldDialog;
    return std::function<void()>([self, target, data, report] {
        // A dialog without a text field still gets a step, but reports nothing.
        if (!report || target.isNull()) {
            return;
        }
        if (auto* d = dynamic_cast<ImageAlertDialogDelegate*>(target.data())) {
            d->didRecieveDataFromDialogWithDialog(self.data(), data);
        }
    });
}

void ImageAlertDialog::flashTextField()
{
    platform::TextField* field = controller->dialogView()->textField();
    // One background object per field, reused by every flash.
    auto* background = field->findChild<FieldBackground*>();
    if (background == nullptr) {
        background = new FieldBackground(field);
    }
    // The resting colour is read only outside a flash, so a repeated flash returns to the real
    // background, not to red.
    if (!platform::isAnimating(background, "color")) {
        background->resting = background->color();
    }
    const QColor remembered = background->resting;
    QPointer<FieldBackground> guard = background;
    // Fades to red over 0.25 s, then back to the remembered colour over 0.25 s. The guard skips
    // the return if the field and its background were destroyed in between.
    platform::animate(0.25, 0, platform::AnimationOptionNone,
                      [&] { platform::animateProperty(background, "color", QColor(255, 0, 0)); },
                      [guard, remembered](bool) {
                          if (!guard) {
                              return;
                          }
                          FieldBackground* b = guard.data();
                          platform::animate(0.25, 0, platform::AnimationOptionNone,
                                            [&] { platform::animateProperty(b, "color", remembered); });
                      });
}

}  // namespace ui::dialogs

#include "ImageAlertDialog.moc"
