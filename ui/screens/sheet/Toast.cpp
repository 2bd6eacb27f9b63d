#include "ui/screens/sheet/Toast.h"

#include "ui/platform/Animation.h"
#include "ui/platform/Font.h"
#include "ui/platform/NamedImages.h"
#include "ui/platform/Screen.h"
#include "ui/platform/ToastSlot.h"
#include "ui/platform/View.h"

#include <QEvent>
#include <QFontMetricsF>

#include <cmath>
#include <utility>

namespace ui::screens {

namespace {
constexpr float defaultFontSize = 16.0f;
float nextFontSize = defaultFontSize;
double stayTime = 3.0;

// The toast keeps this room from the window's edges; inside it, the icon's column and the text's
// margins.
constexpr double screenMargin = 16;
constexpr double iconLeft = 8;
constexpr double iconSide = 20;
constexpr double iconGap = 8;
constexpr double textRight = 12;

constexpr double fadeInDuration = 0.4;
constexpr double fadeOutDuration = 0.3;

// A toast tells about the screen it was shown for: when that screen leaves (its view is taken
// out of the window, or goes), the toast goes with it, at once, rather than staying over the
// screen that comes back.
class LeavesWithScreen : public QObject {
public:
    LeavesWithScreen(QWidget* screenView, OSLabel* label) : QObject(label), screenView(screenView), label(label)
    {
        screenView->installEventFilter(this);
        connect(screenView, &QObject::destroyed, label, &QObject::deleteLater);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == screenView && event->type() == QEvent::ParentChange && screenView->parentWidget() == nullptr &&
            label) {
            label->hide();
            label->deleteLater();
        }
        return false;
    }

private:
    QPointer<QWidget> screenView;
    QPointer<OSLabel> label;
};
}  // namespace

std::unique_ptr<Toast> Toast::toastWithMessage(const QString& message)
{
    return std::unique_ptr<Toast>(new Toast(message));
}

std::unique_ptr<Toast> Toast::toastWithMessage(const QString& message, float fontSize)
{
    nextFontSize = fontSize;
    return toastWithMessage(message);
}

Toast::Toast(const QString& message) : text(message)
{
    const double size = nextFontSize;
    const QFont font = platform::systemFont(size);

    platform::Screen* screen = platform::Screen::main();
    const double width = screen->bounds().width();
    const double height = screen->bounds().height();
    // The placement's span and height: the screen's, turned for a landscape interface.
    const int orientation = screen->interfaceOrientation();
    const bool portrait = orientation == 1 || orientation == 2;
    double span = width;
    double tall = height;
    if (!portrait && !(width > height)) {
        std::swap(span, tall);
    }

    // One line of the text, rounded up to whole points so that no rounding cuts it.
    const QFontMetricsF metrics(font);
    const QSizeF line = metrics.size(Qt::TextSingleLine, message);
    const double tw = std::ceil(line.width());
    const double th = std::ceil(line.height());
    // The icon and the text side by side: the icon's column, then the text, then its margin.
    const double textLeft = iconLeft + iconSide + iconGap;
    const double widest = std::max(textLeft + textRight + 1, span - 2 * screenMargin);
    const double room = widest - textLeft - textRight;
    // One line at its size; or shrunk, down to the smallest readable size, to stay one line; or,
    // longer still, at its size on as many lines as it takes.
    const bool oneLine = tw <= room;
    const bool shrinks = !oneLine && tw * platform::smallestTextPoints / size <= room;
    double textHeight = th;
    if (!oneLine && !shrinks) {
        textHeight = std::ceil(metrics.boundingRect(QRectF(0, 0, room, 1e6), Qt::TextWordWrap, message).height());
    }
    const double w = oneLine ? tw + textLeft + textRight : widest;
    const double h = textHeight + 15;
    // The bottom where a one-line toast's is: 200 points above the screen's bottom, then its height.
    const double top = tall - 200 + th + 15 - h;

    auto* label = new OSLabel(QRectF((span - w) / 2, top, w, h));
    label->setObjectName(QStringLiteral("toastLabel"));
    label->setEdgeInsets(EdgeInsets{0, textLeft, 0, textRight});
    label->setWordWrap(!oneLine && !shrinks);
    label->setText(message);
    label->setTextColor(Qt::white);
    label->setShadowColor(Qt::black);
    label->setShadowOffset(QPointF(0.5, 0.5));
    label->setFont(font);
    label->setAlignment(Qt::AlignCenter);
    platform::Layer* look = label->layer();
    look->setBackgroundColor(QColor::fromRgbF(50 / 255.0f, 50 / 255.0f, 50 / 255.0f, 0.92f));
    look->setCornerRadius(5);
    look->setMasksToBounds(true);
    look->setBorderWidth(1);
    look->setBorderColor(QColor::fromRgbF(180 / 255.0f, 180 / 255.0f, 180 / 255.0f, 1.0f));
    label->setMinimumFontSize(platform::smallestTextPoints);
    label->setAdjustsFontSizeToFitWidth(shrinks);
    // A notice, not a control: clicks go through to what lies beneath.
    label->setAttribute(Qt::WA_TransparentForMouseEvents);

    auto* iconView = new QLabel(label);
    iconView->setObjectName(QStringLiteral("toastIcon"));
    iconView->setGeometry(QRectF(iconLeft, (h - iconSide) / 2, iconSide, iconSide).toRect());
    iconView->setAlignment(Qt::AlignCenter);  // centred, at the image's own size
    iconView->setPixmap(platform::namedPixmap(QStringLiteral("OK.png")));
    icon = iconView;
    toastLabel = label;

    nextFontSize = defaultFontSize;
}

Toast::~Toast()
{
    // A label never shown has no window to own it.
    if (toastLabel && toastLabel->parent() == nullptr) {
        delete toastLabel.data();
    }
}

void Toast::setLabel(OSLabel* label)
{
    if (toastLabel && toastLabel != label && toastLabel->parent() == nullptr) {
        delete toastLabel.data();
    }
    toastLabel = label;
    icon = label != nullptr ? label->findChild<QLabel*>(QStringLiteral("toastIcon")) : nullptr;
}

void Toast::setToastType(int type)
{
    if (icon.isNull()) {
        return;
    }
    QString name = QStringLiteral("OK.png");
    switch (static_cast<ToastType>(type)) {
    case ToastType::Error:
        name = QStringLiteral("Cancel.png");
        break;
    case ToastType::Information:
        name = QStringLiteral("Info.png");
        break;
    case ToastType::Warning:
        name = QStringLiteral("Info-Red.png");
        break;
    case ToastType::Confirmation:
    default:
        break;
    }
    icon->setPixmap(platform::namedPixmap(name));
}

void Toast::setDelay(double seconds)
{
    stayTime = seconds;
}

void Toast::show(QWidget* view, const QString& message, int type)
{
    auto toast = toastWithMessage(message);
    toast->setToastType(type);
    toast->showOnView(view);
}

void Toast::showOnView(QWidget* view)
{
    showOnView(view, static_cast<float>(stayTime));
}

void Toast::showOnView(QWidget* view, float delay)
{
    QPointer<OSLabel> label = toastLabel;
    const QList<platform::Window*> windows = platform::Screen::main()->windows();
    if (label.isNull() || windows.isEmpty()) {
        return;
    }
    platform::setAlpha(label, 0);
    windows.last()->addSubview(label);
    // One toast at a time: the one shown before it goes at once, and this one when a newer comes.
    platform::toastSlot::take(label, [label] {
        if (label) {
            label->hide();
            label->deleteLater();
        }
    });
    if (view != nullptr) {
        new LeavesWithScreen(view, label);
    }
    const double stay = delay;
    platform::animate(
        fadeInDuration, [label] { platform::setAlpha(label, 1); },
        [label, stay](bool) {
            if (label.isNull()) {
                return;
            }
            platform::animate(
                fadeOutDuration, stay, platform::AnimationOptionNone, [label] { platform::setAlpha(label, 0); },
                [label](bool) {
                    // Faded out: the label leaves its window.
                    if (label) {
                        label->deleteLater();
                    }
                });
        });
}

}  // namespace ui::screens
