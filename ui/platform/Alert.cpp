/*
 * Shows a modal alert card with a title, a message, an optional icon and a row or column of
 * buttons, together with a spinning activity indicator. Alert is its own transitioning delegate:
 * AlertPresentation dims the screen behind it, and AlertFade fades the card view in and out.
 * loadView builds the widgets once and layoutCard places them again after every change and resize.
 * A button press, Escape or Return goes through pressed, which allows only one dismissal and calls
 * onButton after the alert has gone. ActivityIndicator redraws twelve spokes on a timer.
 */
#include "ui/platform/Alert.h"

#include "ui/platform/Animation.h"
#include "ui/platform/Clock.h"
#include "ui/platform/Font.h"
#include "ui/platform/NamedColors.h"
#include "ui/platform/Presenter.h"
#include "ui/platform/Screen.h"
#include "ui/platform/View.h"

#include <QApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPalette>
#include <QPushButton>

#include <algorithm>
#include <cmath>

namespace ui::platform {

namespace {

constexpr int cardWidth = 270;
// Between a message's icon and its text.
constexpr int messageIconGap = 2;
constexpr double fadeDuration = 0.2;

// A window colour with a lightness below 128 out of 255 selects the dark colours of the card, its
// text and its hairlines.
bool darkPalette()
{
    return QApplication::palette().color(QPalette::Window).lightness() < 128;
}

// The dimmed screen behind an alert.
class AlertPresentation : public PresentationController {
public:
    using PresentationController::PresentationController;

    void presentationTransitionWillBegin() override
    {
        // The dimming view covers the container and is lowered under the presented view; it starts
        // fully clear and reaches full opacity along with the transition.
        dim = new View(containerView());
        dim->setObjectName(QStringLiteral("alertDimming"));
        dim->setGeometry(containerView()->rect());
        dim->layer()->setBackgroundColor(modalDimming());
        performWithoutAnimation([this] { dim->layer()->setOpacity(0.0); });
        dim->show();
        dim->lower();
        QPointer<View> guard = dim;
        // The guard skips the change if the dimming view has been deleted before the animation
        // block runs.
        presentedViewController()->transitionCoordinator()->animateAlongsideTransition([guard] {
            if (guard) {
                guard->layer()->setOpacity(1.0);
            }
        });
    }
    void dismissalTransitionWillBegin() override
    {
        QPointer<View> guard = dim;
        // Without a coordinator, no fade-out is scheduled for the dimming view.
        if (TransitionCoordinator* coordinator = presentedViewController()->transitionCoordinator()) {
            coordinator->animateAlongsideTransition([guard] {
                if (guard) {
                    guard->layer()->setOpacity(0.0);
                }
            });
        }
    }
    void containerViewWillLayoutSubviews() override
    {
        // This keeps the dimming view covering the container whenever the container's layout
        // changes.
        if (dim) {
            dim->setGeometry(containerView()->rect());
        }
    }

private:
    QPointer<View> dim;
};

class AlertFade : public AnimatedTransitioning {
public:
    explicit AlertFade(bool in) : in(in) {}
    double transitionDuration(TransitionContext*) override { return fadeDuration; }
    void animateTransition(TransitionContext* ctx) override
    {
        // An entrance inserts the to view so that it fills the container; an exit animates the
        // from view where it already is.
        QWidget* view = ctx->view(in ? TransitionContext::To : TransitionContext::From);
        if (in) {
            view->setParent(ctx->containerView());
            view->setGeometry(ctx->containerView()->rect());
            view->show();
        }
        Layer* layer = Layer::of(view);
        if (in) {
            performWithoutAnimation([&] { layer->setOpacity(0.0); });
        }
        QPointer<TransitionContext> guard = ctx;
        animate(fadeDuration, 0, in ? CurveEaseOut : CurveEaseIn, [&] { layer->setOpacity(in ? 1.0 : 0.0); },
                [guard, in = this->in](bool finished) {
                    if (guard) {
                        // An entrance completes with the animation's outcome; an exit completes
                        // unless the transition was cancelled.
                        guard->completeTransition(in ? finished : !guard->transitionWasCancelled());
                    }
                });
    }

private:
    bool in;
};

}  // namespace

Alert::Alert(const QString& title, const QString& message, const QString& cancelButtonTitle,
             const QStringList& otherButtonTitles, QObject* parent)
    : ViewController(parent), titleText(title), messageText(message), cancelTitle(cancelButtonTitle),
      otherTitles(otherButtonTitles)
{
    // The custom style together with this delegate sends presentation through
    // presentationController, animatorForPresented and animatorForDismissed below.
    setModalPresentationStyle(ModalPresentationStyle::Custom);
    setTransitioningDelegate(this);
}

Alert::~Alert() = default;

int Alert::numberOfButtons() const
{
    // The cancel button counts only when its title is not empty: "Cancel" plus {"OK", "More"}
    // gives 3.
    return static_cast<int>(otherTitles.size()) + (cancelTitle.isEmpty() ? 0 : 1);
}

QString Alert::buttonTitle(int index) const
{
    // When there is a cancel title it takes index 0 and the other titles shift up by one, so index
    // 2 reads otherTitles[1]; an index out of range gives a null string.
    if (!cancelTitle.isEmpty()) {
        if (index == 0) {
            return cancelTitle;
        }
        --index;
    }
    return index >= 0 && index < otherTitles.size() ? otherTitles.at(index) : QString();
}

void Alert::setMessage(const QString& message)
{
    messageText = message;
    // Before the view is loaded only the text is stored; loadView creates the label from
    // messageText later.
    if (messageLabel != nullptr) {
        messageLabel->setText(message);
        messageLabel->setVisible(!message.isEmpty());
        layoutCard();
    }
}

void Alert::loadView()
{
    auto* root = new View;
    root->setObjectName(QStringLiteral("alertView"));
    // The root covers the whole main screen, so the card is centred on the screen and the rest of
    // the root stays clear above the dimming.
    root->resize(Screen::main()->size());
    const bool dark = darkPalette();

    cardView = new View(root);
    cardView->setObjectName(QStringLiteral("alertCard"));
    Layer* card = cardView->layer();
    card->setBackgroundColor(dark ? QColor(44, 44, 46, 250) : QColor(248, 248, 248, 250));
    card->setCornerRadius(14);
    card->setMasksToBounds(true);

    titleLabel = new QLabel(titleText, cardView);
    titleLabel->setObjectName(QStringLiteral("alertTitle"));
    titleLabel->setFont(systemFont(17, true));
    titleLabel->setAlignment(Qt::AlignCenter);
    titleLabel->setWordWrap(true);
    titleLabel->setTextFormat(Qt::PlainText);
    // Labels with empty text are hidden, and layoutCard leaves no space for them.
    titleLabel->setVisible(!titleText.isEmpty());

    messageLabel = new QLabel(messageText, cardView);
    messageLabel->setObjectName(QStringLiteral("alertMessage"));
    messageLabel->setFont(systemFont(13));
    messageLabel->setAlignment(Qt::AlignCenter);
    messageLabel->setWordWrap(true);
    messageLabel->setTextFormat(Qt::PlainText);
    messageLabel->setVisible(!messageText.isEmpty());

    const QColor text = dark ? QColor(235, 235, 240) : QColor(20, 20, 20);
    for (QLabel* label : {titleLabel, messageLabel}) {
        QPalette p = label->palette();
        p.setColor(QPalette::WindowText, text);
        label->setPalette(p);
    }

    for (int i = 0; i < numberOfButtons(); ++i) {
        auto* button = new QPushButton(buttonTitle(i), cardView);
        button->setObjectName(QStringLiteral("alertButton%1").arg(i));
        button->setFlat(true);
        // The last button is drawn bold unless its index equals cancelButtonIndex(), which matches
        // the button that Return presses in handleKey.
        const bool preferred = i == numberOfButtons() - 1 && i != cancelButtonIndex();
        button->setFont(systemFont(17, preferred));
        button->setCursor(Qt::PointingHandCursor);
        QPalette p = button->palette();
        // The application's tint: the system blue of either style reads at under 4.5:1 on the card.
        const QColor tint = namedColor(QStringLiteral("Tint"));
        p.setColor(QPalette::ButtonText, tint.isValid() ? tint : (dark ? QColor(10, 132, 255) : QColor(0, 122, 255)));
        button->setPalette(p);
        // Each click dismisses with animation and reports the button's index through pressed.
        connect(button, &QPushButton::clicked, this, [this, i] { pressed(i, true); });
        buttons.append(button);
    }
    setView(root);
    // The filter on the root lays the card out again whenever the root is resized.
    root->installEventFilter(this);
    layoutCard();
}

bool Alert::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Resize && cardView != nullptr && watched == cardView->parentWidget()) {
        layoutCard();
    }
    return ViewController::eventFilter(watched, event);
}

void Alert::layoutCard()
{
    if (cardView == nullptr) {
        return;
    }
    QWidget* root = view();
    // Content spans 238 pixels (270 minus two 16-pixel margins), starting 19 pixels down; a title
    // 20 high puts the message at y = 43.
    const int inner = cardWidth - 32;
    int y = 19;
    if (!titleText.isEmpty()) {
        const int h = titleLabel->heightForWidth(inner);
        titleLabel->setGeometry(16, y, inner, h);
        y += h + 4;
    }
    if (!messageText.isEmpty() && messageIconView) {
        // The icon and the message side by side, centred together; the message's lines start
        // after the icon whatever the script.
        const QSize icon = messageIconView->size();
        const int room = std::max(1, inner - icon.width() - messageIconGap);
        const int lineWidth = messageLabel->fontMetrics().horizontalAdvance(messageText);
        const int textWidth = std::min(room, lineWidth + 1);
        const int h = std::max(messageLabel->heightForWidth(textWidth), 20);
        const int rowHeight = std::max(h, icon.height());
        const int left = 16 + (inner - icon.width() - messageIconGap - textWidth) / 2;
        messageIconView->move(left, y + (rowHeight - icon.height()) / 2);
        messageLabel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        messageLabel->setGeometry(left + icon.width() + messageIconGap, y + (rowHeight - h) / 2, textWidth, h);
        y += rowHeight;
    } else if (!messageText.isEmpty()) {
        const int h = messageLabel->heightForWidth(inner);
        messageLabel->setGeometry(16, y, inner, std::max(h, 20));
        y += std::max(h, 20);
    }
    // Padding below the content, matching the 19 pixels above the title.
    y += 19;
    if (!buttons.isEmpty()) {
        // Two buttons side by side, more stacked, each 44 high under a hairline.
        const bool sideBySide = buttons.size() == 2;
        if (sideBySide) {
            buttons[0]->setGeometry(0, y + 1, cardWidth / 2, 43);
            buttons[1]->setGeometry(cardWidth / 2, y + 1, cardWidth - cardWidth / 2, 43);
            y += 44;
        } else {
            for (QPushButton* b : buttons) {
                b->setGeometry(0, y + 1, cardWidth, 43);
                y += 44;
            }
        }
    }
    // The card is at least 72 high and is centred in the root.
    const int height = std::max(y, 72);
    cardView->setGeometry((root->width() - cardWidth) / 2, (root->height() - height) / 2, cardWidth, height);
    if (accessory != nullptr) {
        // The accessory covers the whole card and is raised above its content.
        accessory->setGeometry(cardView->rect());
        accessory->raise();
    }
    // The hairlines above and between the buttons are painted by a child of the card.
    auto* lines = cardView->findChild<QWidget*>(QStringLiteral("alertSeparators"));
    // The separators child is created only once and found again by its object name; a card with no
    // buttons has none.
    if (lines == nullptr && !buttons.isEmpty()) {
        class Separators : public QWidget {
        public:
            Separators(Alert* alert, QWidget* parent) : QWidget(parent), alert(alert)
            {
                setAttribute(Qt::WA_TransparentForMouseEvents);
            }
            void paintEvent(QPaintEvent*) override
            {
                QPainter p(this);
                const QColor c = darkPalette() ? QColor(84, 84, 88) : QColor(200, 200, 204);
                for (QPushButton* b : alert->buttons) {
                    // Each button gets a line one pixel above its top, and a button not at the
                    // left edge also gets a vertical line on its left side.
                    p.fillRect(QRect(0, b->y() - 1, width(), 1), c);
                    if (b->x() > 0) {
                        p.fillRect(QRect(b->x(), b->y(), 1, b->height()), c);
                    }
                }
            }
            Alert* alert;
        };
        lines = new Separators(this, cardView);
        lines->setObjectName(QStringLiteral("alertSeparators"));
    }
    if (lines != nullptr) {
        lines->setGeometry(cardView->rect());
        lines->raise();
    }
}

QWidget* Alert::card() const
{
    return cardView;
}

void Alert::setMessageIcon(QWidget* icon)
{
    // Calling view() loads the view, so that cardView exists before the icon is reparented into
    // it.
    view();
    if (messageIconView && messageIconView != icon) {
        // A replaced icon is deleted later; a null icon makes layoutCard use the plain centred
        // message layout.
        messageIconView->deleteLater();
    }
    messageIconView = icon;
    if (icon != nullptr) {
        icon->setParent(cardView);
        icon->show();
    }
    layoutCard();
}

QWidget* Alert::accessoryArea()
{
    view();
    if (accessory == nullptr) {
        accessory = new QWidget(cardView);
        accessory->setObjectName(QStringLiteral("alertAccessory"));
        // The accessory ignores the mouse, so clicks pass through it to the buttons underneath.
        accessory->setAttribute(Qt::WA_TransparentForMouseEvents);
        accessory->setGeometry(cardView->rect());
        accessory->show();
    }
    return accessory;
}

void Alert::show(bool animated)
{
    // Clearing leaving lets an alert that was dismissed be shown again; with no top controller,
    // nothing is shown.
    leaving = false;
    ViewController* top = Presenter::shared().topController();
    if (top == nullptr) {
        return;
    }
    view();
    layoutCard();
    top->present(this, animated);
}

void Alert::viewDidAppear(bool)
{
    // The keyboard starts on the last button, the one Return presses when nothing else is
    // focused: Tab then Return picks any other.
    if (!buttons.isEmpty() && buttons.last()->isEnabled()) {
        buttons.last()->setFocus(Qt::OtherFocusReason);
    }
}

bool Alert::isVisible() const
{
    // The alert reads as not visible from the moment a press starts its dismissal.
    return Presenter::shared().isPresented(this) && !leaving;
}

void Alert::dismissWithClickedButtonIndex(int index, bool animated)
{
    pressed(index, animated);
}

void Alert::pressed(int index, bool animated)
{
    // A second press, or a press on an alert that is not presented, is ignored.
    if (leaving || !Presenter::shared().isPresented(this)) {
        return;
    }
    leaving = true;
    QPointer<Alert> self(this);
    // onButton runs only after the dismissal has finished, and only if the alert still exists.
    dismiss(animated, [self, index] {
        if (self && self->onButton) {
            self->onButton(self.data(), index);
        }
    });
}

bool Alert::handleKey(QKeyEvent* event)
{
    // Escape presses the cancel button when there is one, and Return or Enter presses the last
    // button; either key is consumed even when there is no button to press.
    if (event->key() == Qt::Key_Escape) {
        if (cancelButtonIndex() >= 0) {
            pressed(cancelButtonIndex(), true);
        }
        return true;
    }
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        const int preferred = numberOfButtons() - 1;
        if (preferred >= 0) {
            pressed(preferred, true);
        }
        return true;
    }
    return false;
}

PresentationController* Alert::presentationController(ViewController* presented, ViewController* presenting,
                                                      ViewController*)
{
    return new AlertPresentation(presented, presenting);
}

std::shared_ptr<AnimatedTransitioning> Alert::animatorForPresented(ViewController*, ViewController*, ViewController*)
{
    return std::make_shared<AlertFade>(true);
}

std::shared_ptr<AnimatedTransitioning> Alert::animatorForDismissed(ViewController*)
{
    return std::make_shared<AlertFade>(false);
}

// ---- ActivityIndicator -------------------------------------------------------------------------

ActivityIndicator::ActivityIndicator(Style style, QWidget* parent) : QWidget(parent), indicatorStyle(style)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setVisible(false);
}

void ActivityIndicator::startAnimating()
{
    // Starting an indicator that is already spinning does nothing, so no second timer is
    // scheduled.
    if (spinning) {
        return;
    }
    spinning = true;
    setVisible(true);
    // The timer fires twelve times a second and advances the phase by one spoke, so a full turn
    // takes one second.
    timer = Timer::scheduled(1.0 / 12.0, true, this, [this](Timer*) {
        phase = (phase + 1) % 12;
        update();
    });
}

void ActivityIndicator::stopAnimating()
{
    spinning = false;
    if (timer) {
        timer->invalidate();
    }
    // When hidesWhenStopped is false, a stopped indicator stays visible and keeps its last frame.
    if (hidesWhenStopped) {
        setVisible(false);
    }
}

void ActivityIndicator::setHidesWhenStopped(bool value)
{
    hidesWhenStopped = value;
    // While the indicator is stopped its visibility follows the flag; while it spins it stays
    // shown.
    if (!spinning) {
        setVisible(!value);
    }
}

void ActivityIndicator::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor base = indicatorStyle == Style::White ? QColor(255, 255, 255) : QColor(120, 120, 128);
    const QPointF c(width() / 2.0, height() / 2.0);
    // The radius is 0.42 of half the shorter side: a 40 × 40 indicator gives r = 8.4 and a pen
    // width of max(2, 2.352).
    const double r = std::min(width(), height()) / 2.0 * 0.42;
    for (int i = 0; i < 12; ++i) {
        QColor color = base;
        // Age counts how many steps spoke i lies behind the phase, and the alpha falls by 1/13 per
        // step: with phase 3, spoke 5 has age 10 and an alpha of about 0.23.
        const int age = (phase - i + 12) % 12;
        color.setAlphaF(static_cast<float>(1.0 - age / 13.0));
        QPen pen(color, std::max(2.0, r * 0.28), Qt::SolidLine, Qt::RoundCap);
        p.setPen(pen);
        // Spoke i lies i × 30° clockwise from straight up and runs from 0.55 r out to r.
        const double a = i * M_PI / 6.0;
        p.drawLine(c + QPointF(std::sin(a), -std::cos(a)) * r * 0.55, c + QPointF(std::sin(a), -std::cos(a)) * r);
    }
}

}  // namespace ui::platform
