/*
 * Builds the parameter dialog for a picture's output size and JPEG quality. The dialog holds a
 * preview, a title and message, three linked fields for width, height and percentage, a quality
 * slider and a large-picture warning. Typing in one field recomputes the other two from the
 * original size and refuses values above it. SteganogramDialogView places its parts by hand and
 * reports a matching height-for-width so the card can size to it. SteganogramDialog fills the
 * controller from an image and, on confirmation, hands the scale, quality, stored URI and name,
 * and the image to its delegate.
 */
#include "ui/dialogs/SteganogramDialog.h"

#include "ui/dialogs/CommonHelpers.h"
#include "ui/dialogs/DialogTitle.h"
#include "ui/platform/Font.h"
#include "ui/platform/Localization.h"
#include "ui/platform/NamedColors.h"

#include <QPainter>

#include <algorithm>
#include <cmath>
#include <limits>

namespace ui::dialogs {

using platform::localized;

namespace {

// Warning threshold for setWarning, compared with >=, so 1,500,000 pixels shows no warning.
constexpr long double largePicture = 1500001.0L;

// The number a field holds: none when empty; the largest 64-bit value when its digits go beyond.
std::optional<long long> numberIn(const QString& text)
{
    if (text.isEmpty()) {
        return std::nullopt;
    }
    bool ok = false;
    // Digits are filtered before this, so a failure means too many digits, and the maximum then
    // gets clamped to the original size.
    const long long value = text.toLongLong(&ok);
    return ok ? value : std::numeric_limits<long long>::max();
}

long long rounded(long double value)
{
    // Goes through double and the shared helper's string, then back to an integer.
    return CommonHelpers::getAsRoundedString(static_cast<double>(value)).toLongLong();
}

long double truncated(long double value)
{
    // Truncates toward zero, dropping the fraction of a side before pixels are counted.
    return std::trunc(value);
}

void setColor(QLabel* label, const QColor& color)
{
    QPalette p = label->palette();
    p.setColor(QPalette::WindowText, color);
    label->setPalette(p);
}

QLabel* makeLabel(QWidget* parent, const char* name, double points, bool bold, Qt::Alignment alignment)
{
    auto* label = new QLabel(parent);
    label->setObjectName(QLatin1String(name));
    label->setFont(platform::systemFont(points, bold));
    label->setAlignment(alignment);
    label->setWordWrap(true);
    label->setTextFormat(Qt::PlainText);
    return label;
}

}  // namespace

// ---- AspectFitImageView ------------------------------------------------------------------------

AspectFitImageView::AspectFitImageView(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("imageView"));
}

void AspectFitImageView::setImage(const QImage& image)
{
    picture = image;
    // updateGeometry lets the changed height hint reach the layout above.
    updateGeometry();
    update();
}

QRect AspectFitImageView::fittedRect() const
{
    // No picture or no area gives an empty rectangle, so nothing is drawn.
    if (picture.isNull() || width() <= 0 || height() <= 0) {
        return {};
    }
    // Example: a 327×190 view and an 800×600 picture give scale min(0.409, 0.317) = 0.317, so
    // 253×190 centred at x = 37.
    const double scale = std::min(static_cast<double>(width()) / picture.width(),
                                  static_cast<double>(height()) / picture.height());
    const int w = static_cast<int>(std::lround(picture.width() * scale));
    const int h = static_cast<int>(std::lround(picture.height() * scale));
    return {(width() - w) / 2, (height() - h) / 2, w, h};
}

int AspectFitImageView::heightForWidth(int) const
{
    // As tall as the picture, at most 190 points.
    return picture.isNull() ? 0 : std::min(190, picture.height());
}

void AspectFitImageView::paintEvent(QPaintEvent*)
{
    if (picture.isNull()) {
        return;
    }
    QPainter p(this);
    p.setClipRect(rect());
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawImage(fittedRect(), picture);
}

// ---- SteganogramDialogView -----------------------------------------------------------------------

SteganogramDialogView::SteganogramDialogView()
{
    setObjectName(QStringLiteral("steganogramDialogView"));
    // Height-for-width is on so the container's contentHeight measures this view at the card's
    // width.
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);

    preview = new AspectFitImageView(this);
    delimiter = new platform::View(this);
    delimiter->setObjectName(QStringLiteral("delimiter"));
    delimiter->layer()->setBackgroundColor(platform::namedColor(QStringLiteral("DialogSeparator")));
    title = makeLabel(this, "titleLabel", 18, true, Qt::AlignLeft | Qt::AlignVCenter);
    // One title style for every dialog.
    styleDialogTitle(title);
    delimiter2 = new platform::View(this);
    delimiter2->setObjectName(QStringLiteral("delimiter2"));
    delimiter2->layer()->setBackgroundColor(platform::namedColor(QStringLiteral("DialogDelimiter")));
    message = makeLabel(this, "messageLabel", 14, false, Qt::AlignLeft | Qt::AlignVCenter);
    setColor(message, Qt::black);

    paramLine = new QWidget(this);
    paramLine->setObjectName(QStringLiteral("paramLine"));
    // The tag names the field in the delegate callbacks: 1 width, 2 height, 3 percentage.
    const auto field = [this](const char* name, int tag) {
        auto* f = new platform::TextField(paramLine);
        f->setObjectName(QLatin1String(name));
        f->setProperty("tag", tag);
        f->setFont(platform::systemFont(15));
        f->setAlignment(Qt::AlignCenter);
        // Only a hint to the input method; textFieldShouldChangeCharacters does the filtering.
        f->setInputMethodHints(Qt::ImhDigitsOnly);
        f->setDelegate(this);
        return f;
    };
    widthField = field("widthTF", 1);
    widthField->setPlaceholderText(localized(QStringLiteral("common_text_width")));
    heightField = field("heightTF", 2);
    heightField->setPlaceholderText(localized(QStringLiteral("common_text_height")));
    percentageField = field("percentageTF", 3);
    widthUnit = makeLabel(paramLine, "widthLabel", 14, true, Qt::AlignCenter);
    widthUnit->setText(QStringLiteral("px"));
    heightUnit = makeLabel(paramLine, "heightLabel", 14, true, Qt::AlignCenter);
    heightUnit->setText(QStringLiteral("px"));
    percentageUnit = makeLabel(paramLine, "percentageLabel", 14, true, Qt::AlignCenter);
    percentageUnit->setText(QStringLiteral("%"));

    quality = makeLabel(this, "qualityLabel", 14, false, Qt::AlignLeft | Qt::AlignVCenter);
    // Starts at 90 to match the slider; later values come from sliderValueChangedWithSender.
    quality->setText(localized(QStringLiteral("steganography_jpegQualityLabel")) + QStringLiteral(" (90)"));
    slider = new QSlider(Qt::Horizontal, this);
    slider->setObjectName(QStringLiteral("qualitySlider"));
    slider->setRange(50, 100);
    slider->setValue(90);
    slider->setTracking(true);
    connect(slider, &QSlider::valueChanged, this, &SteganogramDialogView::sliderValueChangedWithSender);

    const QString language = platform::Localization::languageCode();
    const bool smaller = language == QLatin1String("pt") || language == QLatin1String("es") || language == QLatin1String("ru");
    // Smaller for the long Portuguese, Spanish and Russian warnings, but never below the smallest
    // text size.
    warning = makeLabel(this, "warningLabel", std::max(smaller ? 10.0 : 11.5, platform::smallestTextPoints), false,
                        Qt::AlignLeft | Qt::AlignVCenter);
    // Red, in the shade that reads on the card of either style.
    setColor(warning, platform::namedColor(QStringLiteral("WarningText")));
}

void SteganogramDialogView::put(platform::TextField* field, long long value)
{
    field->setText(QString::number(value));
}

// Worked: 4000×3000 gives width 1000, height 3000 / 4 = 750 and 25 %; 600×800 stays at its own
// size and 100 %. The fields come from imageWidthOriginal and imageHeightOriginal, so those must
// be set first.
void SteganogramDialogView::setImageRatio(double ratio)
{
    imageRatioOriginal = ratio;
    const long double w = static_cast<long double>(imageWidthOriginal);
    const long double h = static_cast<long double>(imageHeightOriginal);
    if (h < w && w > 1000) {
        put(widthField, 1000);
        put(heightField, rounded(h / (w / 1000)));
        put(percentageField, rounded(1 / (w / 1000) * 100));
    } else if (h >= w && h > 1000) {
        put(heightField, 1000);
        put(widthField, rounded(w / (h / 1000)));
        put(percentageField, rounded(1 / (h / 1000) * 100));
    } else {
        put(widthField, imageWidthOriginal);
        put(heightField, imageHeightOriginal);
        put(percentageField, 100);
    }
    // The warning starts cleared, even for a large original.
    warning->clear();
    updateGeometry();
}

void SteganogramDialogView::textFieldDidBeginEditing(platform::TextField* field)
{
    // Records which field may change, by its tag.
    editUnderProgress = field->property("tag").toLongLong();
}

void SteganogramDialogView::setWarning(long double pixels)
{
    warning->setText(pixels >= largePicture ? localized(QStringLiteral("steganography_largeImageWarning")) : QString());
    updateGeometry();
    // Laid out now because the warning's height may have changed.
    layoutParts(width());
}

bool SteganogramDialogView::textFieldShouldChangeCharacters(platform::TextField* field, int location, int length,
                                                            const QString& replacement)
{
    const long long tag = field->property("tag").toLongLong();
    // Edits to any field other than the one being edited are refused.
    if (tag != editUnderProgress) {
        return false;
    }
    // Any non-digit refuses the edit; an empty replacement, a deletion, passes.
    if (std::any_of(replacement.begin(), replacement.end(),
                    [](QChar c) { return c < QLatin1Char('0') || c > QLatin1Char('9'); })) {
        return false;
    }
    const QString proposed = field->currentText().replace(location, length, replacement);
    const std::optional<long long> number = numberIn(proposed);
    // An empty field counts as 1 when working out the others.
    long double v = static_cast<long double>(number.value_or(1));
    const long double w = static_cast<long double>(imageWidthOriginal);
    const long double h = static_cast<long double>(imageHeightOriginal);
    bool clamped = false;
    long double pixels = 0;
    // clampTo makes the rest of the calculation use the limit and marks the keystroke refused.
    const auto clampTo = [&](long long limit) {
        v = static_cast<long double>(limit);
        clamped = true;
        // The field takes the limit once the refused keystroke is undone.
        QPointer<platform::TextField> guard = field;
        field->performAfterEdit([guard, limit] {
            if (guard) {
                put(guard.data(), limit);
            }
        });
    };
    switch (tag) {
    case 1:
        // Worked, for 4000×3000: typing 2000 gives height 1500, 50 % and 3,000,000 pixels, which
        // shows the warning; typing 5000 is clamped to 4000, height 3000, 100 %.
        if (v > w) {
            clampTo(imageWidthOriginal);
        }
        put(heightField, rounded(v / w * h));
        put(percentageField, rounded(v / w * 100));
        // Pixels use the truncated other side, not the rounded value shown in its field.
        pixels = v * truncated(v / w * h);
        break;
    case 2:
        if (v > h) {
            clampTo(imageHeightOriginal);
        }
        put(widthField, rounded(v / h * w));
        put(percentageField, rounded(v / h * 100));
        pixels = v * truncated(v / h * w);
        break;
    case 3:
        // An empty field counts as 1 %, and only a typed value above 100 is clamped.
        if (number && v > 100) {
            clampTo(100);
        }
        // 50 % of 4000×3000 gives 2000 and 1500.
        put(widthField, rounded(v / 100 * w));
        put(heightField, rounded(v / 100 * h));
        pixels = truncated(v / 100 * h) * truncated(v / 100 * w);
        break;
    // Untagged fields accept nothing.
    default:
        return false;
    }
    setWarning(pixels);
    // True keeps the keystroke; a clamped one is refused and the limit is written in after the
    // edit.
    return !clamped;
}

// The scale comes from the longer side's field: width for landscape, height otherwise. An empty
// width counts as 0. Below 4 on either side, or with an empty height, the fields are reset to the
// smallest picture and −1 is returned.
double SteganogramDialogView::outputScaleFactor()
{
    const long long a = numberIn(widthField->text()).value_or(0);
    const std::optional<long long> b = numberIn(heightField->text());
    const bool landscape = imageHeightOriginal < imageWidthOriginal;
    if (!b || a < 4 || *b < 4) {
        // The smallest picture: 4 points on the shorter side.
        if (landscape) {
            // With ratio 4/3 the width is rounded from 5.33, the height is 4 and the percentage 1.
            put(widthField, rounded(static_cast<long double>(imageRatioOriginal) * 4));
            put(heightField, 4);
        } else {
            put(widthField, 4);
            put(heightField, rounded(4 / static_cast<long double>(imageRatioOriginal)));
        }
        put(percentageField, 1);
        return -1;
    }
    // Width 2000 on a 4000-wide landscape original gives 0.5.
    return landscape ? static_cast<double>(a) / static_cast<double>(imageWidthOriginal)
                     : static_cast<double>(*b) / static_cast<double>(imageHeightOriginal);
}

int SteganogramDialogView::jpegQualityValue() const
{
    return static_cast<int>(std::lround(static_cast<double>(slider->value())));
}

void SteganogramDialogView::sliderValueChangedWithSender(int value)
{
    quality->setText(localized(QStringLiteral("steganography_jpegQualityLabel")) + QStringLiteral(" (") +
                     CommonHelpers::getAsRoundedString(value) + QStringLiteral(")"));
}

// This height must equal what layoutParts places. It counts 4 around the preview, the 1-point line
// and 10, the title and 4, the 2-point line and 8, the message and 4, the 50-point row and 8,
// quality and 2, the 30-point slider and 7, then the warning and 7.
int SteganogramDialogView::heightForWidth(int width) const
{
    const int inner = std::max(1, width - 16);
    int h = 4 + preview->heightForWidth(width - 8) + 4 + 1 + 10;
    h += title->heightForWidth(inner) + 4 + 2 + 8;
    h += message->heightForWidth(inner) + 4 + 50 + 8;
    h += quality->heightForWidth(inner) + 2 + 30 + 7;
    h += (warning->text().isEmpty() ? 0 : warning->heightForWidth(inner)) + 7;
    return h;
}

void SteganogramDialogView::resizeEvent(QResizeEvent* event)
{
    View::resizeEvent(event);
    layoutParts(width());
}

void SteganogramDialogView::layoutParts(int width)
{
    const int inner = std::max(1, width - 16);
    int y = 4;
    const int ph = preview->heightForWidth(width - 8);
    preview->setGeometry(4, y, width - 8, ph);
    y += ph + 4;
    delimiter->setGeometry(0, y, width, 1);
    y += 1 + 10;
    const int th = title->heightForWidth(inner);
    title->setGeometry(8, y, inner, th);
    y += th + 4;
    delimiter2->setGeometry(8, y, inner, 2);
    y += 2 + 8;
    const int mh = message->heightForWidth(inner);
    message->setGeometry(8, y, inner, mh);
    y += mh + 4;
    paramLine->setGeometry(8, y, inner, 50);
    // The percentage unit is at least 16 wide.
    const int percentUnitWidth = std::max(16, percentageUnit->sizeHint().width());
    widthField->setGeometry(0, 5, 70, 40);
    widthUnit->setGeometry(75, 5, 20, 40);
    heightField->setGeometry(100, 5, 70, 40);
    heightUnit->setGeometry(175, 5, 20, 40);
    // Right-aligned in the row but never before x = 200, past the height unit ending at 195; inner
    // 319 with a 16-wide unit gives 248.
    const int percentX = std::max(200, inner - percentUnitWidth - 5 - 50);
    percentageField->setGeometry(percentX, 5, 50, 40);
    percentageUnit->setGeometry(percentX + 55, 5, percentUnitWidth, 40);
    y += 50 + 8;
    const int qh = quality->heightForWidth(inner);
    quality->setGeometry(8, y, inner, qh);
    y += qh + 2;
    slider->setGeometry(8, y, inner, 30);
    y += 30 + 7;
    // An empty warning takes no height, as in heightForWidth.
    const int wh = warning->text().isEmpty() ? 0 : warning->heightForWidth(inner);
    warning->setGeometry(8, y, inner, wh);
}

// ---- SteganogramDialogViewController ----------------------------------------------------------

void SteganogramDialogViewController::loadView()
{
    setView(new SteganogramDialogView);
}

SteganogramDialogView* SteganogramDialogViewController::dialogView()
{
    // The cast relies on loadView having set a SteganogramDialogView.
    return static_cast<SteganogramDialogView*>(view());
}

void SteganogramDialogViewController::setTitleText(const QString& text)
{
    dialogView()->titleLabel()->setText(text);
    animateLayout(dialogView());
}

void SteganogramDialogViewController::setMessageText(const QString& text)
{
    dialogView()->messageLabel()->setText(text);
    animateLayout(dialogView());
}

void SteganogramDialogViewController::setPreviewImage(const QImage& image)
{
    dialogView()->imageView()->setImage(image);
    animateLayout(dialogView());
}

void SteganogramDialogViewController::setImageRatio(double value)
{
    // The view derives its fields from the original width and height, so makeContent sets those
    // first.
    dialogView()->setImageRatio(value);
    animateLayout(dialogView());
}

QColor SteganogramDialogViewController::titleColor()
{
    return dialogView()->titleLabel()->palette().color(QPalette::WindowText);
}

void SteganogramDialogViewController::setTitleColor(const QColor& color)
{
    setColor(dialogView()->titleLabel(), color);
    animateLayout(dialogView());
}

void SteganogramDialogViewController::setMessageColor(const QColor& color)
{
    SteganogramDialogView* v = dialogView();
    setColor(v->messageLabel(), color);
    setColor(v->qualityLabel(), color);
    // The unit labels take the message colour too, so all body text shares it.
    for (QLabel* unit : v->unitLabels()) {
        setColor(unit, color);
    }
    animateLayout(v);
}

void SteganogramDialogViewController::setWidthValue(const QString& text)
{
    dialogView()->widthTF()->setText(text);
    animateLayout(dialogView());
}

// ---- SteganogramDialog ---------------------------------------------------------------------------

namespace {
SteganogramDialogViewController* makeContent(const QImage& image)
{
    auto* content = new SteganogramDialogViewController;
    content->setTitleText(localized(QStringLiteral("steganography_title_parameters")));
    content->setMessageText(localized(QStringLiteral("steganography_outputImageSize")));
    content->setTitleColor(platform::namedColor(QStringLiteral("DialogTitle")));
    content->setMessageColor(platform::namedColor(QStringLiteral("DialogMessage")));
    // The image's size in pixels (its points times its scale; a QImage counts pixels).
    const std::int64_t w = image.width();
    const std::int64_t h = image.height();
    content->setImageWidth(w);
    content->setImageHeight(h);
    // A zero-height image gets ratio 1, avoiding a division by zero.
    content->setImageRatio(h > 0 ? static_cast<double>(w) / static_cast<double>(h) : 1.0);
    // An empty image gets no preview, so the preview reports height 0.
    if (w > 0 && h > 0) {
        // The preview: 800 points on the longer side when landscape, scaled to the photo.
        const long long pw = w >= h ? 800 : rounded(static_cast<long double>(w) / h * 800);
        // Example: 3000×4000 gives a 600×800 preview; 4000×3000 gives 800×600.
        const long long ph = std::max<long long>(1, std::llround(static_cast<double>(pw) / w * h));
        content->setPreviewImage(image.scaled(static_cast<int>(pw), static_cast<int>(ph), Qt::IgnoreAspectRatio,
                                              Qt::SmoothTransformation));
    }
    return content;
}
}  // namespace

SteganogramDialog::SteganogramDialog(const QImage& image, OvercardButtonAlignment buttonAlignment,
                                     OvercardTransitionStyle transitionStyle, bool gestureDismissal,
                                     std::function<void()> completion)
    : SteganogramDialog(image, static_cast<int>(buttonAlignment), static_cast<long long>(transitionStyle),
                        gestureDismissal, std::move(completion))
{
}

SteganogramDialog::SteganogramDialog(const QImage& image, int buttonAlignment, long long transitionStyle,
                                     bool gestureDismissal, std::function<void()> completion)
    : OvercardDialog(makeContent(image), buttonAlignment, transitionStyle, gestureDismissal, std::move(completion)),
      photo(image)
{
    setObjectName(QStringLiteral("steganogramDialog"));
    // Holds because the base got the controller from makeContent; contentController reads null if
    // that controller is deleted.
    controller = static_cast<SteganogramDialogViewController*>(contentController());
}

std::optional<std::function<void()>> SteganogramDialog::confirmingStep()
{
    const double scale = controller->dialogView()->outputScaleFactor();
    if (scale < 0) {
        return std::nullopt;  // the fields show the smallest picture; the dialog stays
    }
    // The delegate receives scale, quality, URI, file name and image in this order; a missing URI
    // or name is a null QVariant.
    const QVariantList data{scale, controller->dialogView()->jpegQualityValue(),
                            imageURIi ? QVariant(*imageURIi) : QVariant(),
                            originalFileNameI ? QVariant(*originalFileNameI) : QVariant(), photo};
    // Gathered now, delivered after dismissal; the QPointer and dynamic_cast drop the report if
    // the object is gone or is no SteganogramDialogDelegate.
    QPointer<QObject> target = delegateObject;
    return std::function<void()>([target, data] {
        if (auto* d = dynamic_cast<SteganogramDialogDelegate*>(target.data())) {
            d->didRecieveSteganogramDataWithData(data);
        }
    });
}

}  // namespace ui::dialogs
