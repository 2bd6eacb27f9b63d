/*
 * Builds the privacy cover: a full-screen view with a drawn padlock, a title, a message, a
 * Continue button and a two-item tab bar. loadView creates all of it, and viewDidLoad hides
 * Continue until showContinueButtonDelayed fades it in. A click on the bare background shows or
 * hides the tab bar. The bar's Back item, a bare Escape and Continue all dismiss the cover, and
 * the Settings item presents the settings above it.
 */
#include "ui/screens/pages/SecondViewController.h"

#include "ui/platform/Animation.h"
#include "ui/platform/BalancedLabel.h"
#include "ui/platform/Font.h"
#include "ui/platform/Localization.h"
#include "ui/platform/NamedColors.h"
#include "ui/platform/Screen.h"
#include "ui/screens/pages/SettingsViewController.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace ui::screens {

using platform::localized;

namespace {

// The cover's background; a click on it (not on its buttons) shows or hides the tab bar.
class CoverView : public platform::View {
public:
    using View::View;
    std::function<void()> clicked;

protected:
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        // Acts only for the left button released inside the view, so a press dragged out and
        // released elsewhere does nothing; an unset callback is skipped.
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && clicked) {
            clicked();
        }
    }
};

// A closed padlock in the tint colour.
class PadlockView : public QWidget {
public:
    explicit PadlockView(QWidget* parent) : QWidget(parent) { setFixedSize(72, 88); }

protected:
    // Drawn in the fixed 72 by 88 box. The shackle is an open path stroked 9 wide with flat ends:
    // two uprights at x 16.5 and 55.5 joined by a half-ellipse. The body is a rounded rectangle
    // below it, and the keyhole, a circle and a slot, is painted in the cover's background colour
    // so that it reads as a hole.
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QColor tint = platform::namedColor(QStringLiteral("PrivacyCoverSymbol"));
        QPen shackle(tint, 9, Qt::SolidLine, Qt::FlatCap);
        p.setPen(shackle);
        p.setBrush(Qt::NoBrush);
        QPainterPath arc;
        arc.moveTo(16.5, 42);
        arc.lineTo(16.5, 27);
        // Starting at 180 degrees and sweeping -180 runs clockwise over the top, from the left
        // upright to the right one.
        arc.arcTo(QRectF(16.5, 6.5, 39, 41), 180, -180);
        arc.lineTo(55.5, 42);
        p.drawPath(arc);
        p.setPen(Qt::NoPen);
        p.setBrush(tint);
        p.drawRoundedRect(QRectF(4, 38, 64, 48), 9, 9);
        p.setBrush(platform::namedColor(QStringLiteral("PrivacyCoverBackground")));
        p.drawEllipse(QPointF(36, 57), 6, 6);
        p.drawRect(QRectF(33.5, 58, 5, 14));
    }
};

}  // namespace

SecondViewController::SecondViewController(QObject* parent) : ViewController(parent)
{
    setObjectName(QStringLiteral("SecondViewController"));
}

void SecondViewController::loadView()
{
    auto* root = new CoverView;
    root->setObjectName(QStringLiteral("hideScreenView"));
    root->resize(platform::Screen::main()->size());
    root->setBackgroundColor(platform::namedColor(QStringLiteral("PrivacyCoverBackground")));
    root->clicked = [this] { showHideTabBar(); };

    auto* layout = new QVBoxLayout(root);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // A stretch of 3 above and 4 below places the group slightly above the middle of the free
    // height.
    auto* centre = new QVBoxLayout;
    centre->setContentsMargins(32, 0, 32, 0);
    centre->setSpacing(14);
    centre->addStretch(3);
    auto* padlock = new PadlockView(root);
    padlock->setObjectName(QStringLiteral("padlock"));
    centre->addWidget(padlock, 0, Qt::AlignHCenter);

    const QColor text = platform::namedColor(QStringLiteral("PrivacyCoverText"));
    titleLabel = new QLabel(QStringLiteral("Veiltext"), root);
    titleLabel->setObjectName(QStringLiteral("coverTitle"));
    titleLabel->setFont(platform::systemFont(30, true));
    titleLabel->setAlignment(Qt::AlignCenter);
    // Centred on one or two lines: broken in balance, between words.
    messageLabel = new platform::BalancedLabel(localized(QStringLiteral("common_text_privacyCover")), root);
    messageLabel->setObjectName(QStringLiteral("coverMessage"));
    messageLabel->setFont(platform::systemFont(15));
    // Both labels take the cover's text colour and are added, title first, under the padlock.
    for (QLabel* label : {titleLabel, messageLabel}) {
        QPalette p = label->palette();
        p.setColor(QPalette::WindowText, text);
        label->setPalette(p);
        centre->addWidget(label);
    }
    centre->addSpacing(18);

    continueButton = new ScreenButton(localized(QStringLiteral("common_text_continue")), root);
    continueButton->setObjectName(QStringLiteral("continueButton"));
    continueButton->setFont(platform::systemFont(17, true));
    continueButton->setFixedSize(200, 44);
    continueButton->setTitleColor(Qt::white);
    platform::Layer* buttonLayer = platform::Layer::of(continueButton);
    buttonLayer->setBackgroundColor(platform::namedColor(QStringLiteral("TintButton")));
    buttonLayer->setCornerRadius(8);
    // The button's place stays taken while it is hidden, so the padlock and the texts do not
    // move when it fades in.
    QSizePolicy keepPlace = continueButton->sizePolicy();
    keepPlace.setRetainSizeWhenHidden(true);
    continueButton->setSizePolicy(keepPlace);
    centre->addWidget(continueButton, 0, Qt::AlignHCenter);
    centre->addStretch(4);
    layout->addLayout(centre, 1);

    bottomTabBar = new TabBar(root);
    bottomTabBar->setFixedHeight(52);
    bottomTabBar->setBackgroundColor(platform::namedColor(QStringLiteral("PrivacyCoverBar")));
    // Tags 1 and 3 are the values tabBarDidSelectItem switches on, so changing one here means
    // changing it there too.
    bottomTabBar->setItems({{1, localized(QStringLiteral("Back")), QStringLiteral("TabClose.png")},
                            {3, localized(QStringLiteral("Settings")), QStringLiteral("TabSettings.png")}});
    bottomTabBar->didSelectItem = [this](int tag) { tabBarDidSelectItem(tag); };
    QPalette barText = bottomTabBar->palette();
    barText.setColor(QPalette::ButtonText, text);
    barText.setColor(QPalette::WindowText, text);
    bottomTabBar->setPalette(barText);
    layout->addWidget(bottomTabBar);

    connect(continueButton, &QAbstractButton::clicked, this, &SecondViewController::goBackToView);
    setView(root);
}

void SecondViewController::viewDidLoad()
{
    // Continue starts hidden; only showContinueButtonDelayed shows it again.
    continueButton->hide();
}

void SecondViewController::showContinueButtonDelayed()
{
    // The result is discarded; the call comes before any use of continueButton, which loadView
    // creates.
    view();
    platform::Layer* layer = platform::Layer::of(continueButton);
    // Opacity goes to 0 without animation before the button is shown, so it does not appear at
    // full opacity; it is then animated to 1 over continueFadeSeconds.
    platform::performWithoutAnimation([&] { layer->setOpacity(0.0); });
    continueButton->show();
    platform::animate(continueFadeSeconds, [&] { layer->setOpacity(1.0); });
}

void SecondViewController::goBackToView()
{
    dismiss(true);
}

bool SecondViewController::handleKey(QKeyEvent* event)
{
    // Only a bare Escape counts: the keypad flag is masked out, and Escape with Shift, Control or
    // any other modifier is returned unhandled.
    if (event->key() != Qt::Key_Escape || (event->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier) {
        return false;
    }
    // Auto-repeats of a held Escape are consumed without acting, so only the first press
    // dismisses.
    if (!event->isAutoRepeat()) {
        tabBarDidSelectItem(1);
    }
    return true;
}

void SecondViewController::showHideTabBar()
{
    // isHidden is read before the change, so each call flips the bar's visibility.
    bottomTabBar->setVisible(bottomTabBar->isHidden());
}

void SecondViewController::tabBarDidSelectItem(int tag)
{
    switch (tag) {
    case 1:
        dismiss(true);
        break;
    case 3: {
        // The privacy entry stays: the cover is where the user looks for it.
        auto* settings = new SettingsViewController({.showDoneButton = true, .neverShowPrivacySettings = false});
        auto* navigation = new platform::NavigationController(settings);
        // Above the cover, which otherwise stays on top of everything presented after it.
        navigation->setGuard(true);
        present(navigation, true);
        break;
    }
    // Any other tag is ignored.
    default:
        break;
    }
}

}  // namespace ui::screens
