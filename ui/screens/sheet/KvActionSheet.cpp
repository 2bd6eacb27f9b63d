/*
 * Presents a list of sections as a modal sheet over a target widget. It builds a host view with a
 * scroll area around the sections and sets every frame through the platform layer. showInView and
 * showFromPoint stop input, lay the sheet out, put it in its hidden start state and animate it to
 * visible, after which presented resumes input. dismissAnimated mirrors this, and finishDismissal
 * resets all presentation state. Button presses flow from the sections through buttonPressed to
 * the block and then the delegate; Escape arrives through the Presenter's key callback.
 */
#include "ui/screens/sheet/KvActionSheet.h"

#include "ui/platform/Column.h"
#include "ui/platform/Device.h"
#include "ui/platform/NamedColors.h"
#include "ui/platform/NotificationCenter.h"
#include "ui/platform/Presenter.h"
#include "ui/screens/sheet/InteractionEvents.h"

#include <QEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace ui::screens {

namespace {
// Width of the centred column on a tablet or wide window, before the insets are taken off.
constexpr double tabletColumnWidth = 320;
// A phone's sheet is as wide as the phone; on a wider window it keeps the widest phone's width,
// centred on the bottom edge.
constexpr double widestPhoneSheet = 414;
// layoutSheetForFrame forces this width whenever it lays out continuously, which is the popover
// form.
constexpr double popoverWidth = 300;
constexpr double popoverDuration = 0.3;

// QRectF::toRect rounds each coordinate, so a centred x of 12.5 lands on a whole pixel.
void setFrame(QWidget* widget, const QRectF& frame)
{
    platform::Layer::of(widget)->setFrame(frame.toRect());
}

QRectF frameOf(QWidget* widget)
{
    return QRectF(platform::Layer::of(widget)->frame());
}

// Directions 0 to 3 are left, right, up and down; any larger value throws before the caller
// changes state.
void checkDirection(unsigned direction)
{
    if (direction > 3) {
        throw std::invalid_argument("Invalid arrow direction");
    }
}
}  // namespace

// The tap recogniser watches the dimmed area. The host view holds a scroll area whose content
// widget receives the sections. The sheet starts hidden until it is shown.
KvActionSheet::KvActionSheet(const QList<KvActionSheetSection*>& sections) : sectionList(sections)
{
    setObjectName(QStringLiteral("actionSheet"));

    tap = new platform::TapGestureRecognizer(this);
    tap->shouldBegin = [this](platform::GestureRecognizer* g) { return gestureRecognizerShouldBegin(g); };
    tap->action = [this](platform::GestureRecognizer* g) { tapped(g); };

    host = new KvActionSheetView(this);
    host->setObjectName(QStringLiteral("scrollViewHost"));
    host->setBackgroundColor(Qt::transparent);
    scroll = new QScrollArea(host);
    scroll->setObjectName(QStringLiteral("scrollView"));
    scroll->setFrameShape(QFrame::NoFrame);
    // The buttons are the stops; the box that scrolls them is none.
    scroll->setFocusPolicy(Qt::NoFocus);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidgetResizable(false);
    scroll->setAutoFillBackground(false);
    scroll->viewport()->setAutoFillBackground(false);
    scrollContent = new QWidget;
    scrollContent->setObjectName(QStringLiteral("scrollContent"));
    scroll->setWidget(scrollContent);
    // Clear: the scroll area turns its widget's background filling on.
    scrollContent->setAutoFillBackground(false);

    setBackgroundColor(platform::modalDimming());

    QPointer<KvActionSheet> weak(this);
    for (qsizetype i = 0; i < sectionList.size(); ++i) {
        KvActionSheetSection* section = sectionList[i];
        // Each section learns its position in sectionList.
        section->index = static_cast<unsigned>(i);
        section->setParent(scrollContent);
        section->show();
        // The QPointer capture means a press reported after the sheet is destroyed is dropped
        // instead of reaching a dead object.
        section->buttonPressedBlock = [weak](IndexPath indexPath) {
            if (weak) {
                weak->buttonPressed(indexPath);
            }
        };
    }
    hide();
}

KvActionSheet* KvActionSheet::actionSheetWithSections(const QList<KvActionSheetSection*>& sections)
{
    auto* sheet = new KvActionSheet(sections);
    // finishDismissal reads this flag and calls deleteLater.
    sheet->deleteWhenDismissed = true;
    return sheet;
}

KvActionSheet::~KvActionSheet()
{
    // Covering and the observer are released even when the sheet dies while it is shown, so no
    // callback reaches a destroyed sheet.
    platform::Presenter::shared().endCovering(this);
    stopObserving();
    // A sheet that dies in the middle of its animation gives the touch handling back.
    while (heldTouchStops > 0) {
        // resumeTouches gives back one stop per call, so the loop returns every stop still held,
        // whether from showing, moving or dismissing.
        resumeTouches();
    }
}

bool KvActionSheet::usesTabletForms(const QWidget* view)
{
    // A window wider than the screens' column is a desktop's, and gets the tablet's forms.
    return platform::Device::userInterfaceIdiom() == platform::Device::padIdiom ||
           (view != nullptr && view->width() > platform::widestColumn);
}

bool KvActionSheet::isTablet() const
{
    return usesTabletForms(target.data());
}

double KvActionSheet::presentationDuration() const
{
    if (isTablet()) {
        return 0.3;
    }
    // Longer for more sections, in single precision as the phone computes it (two: 0.24 s).
    const float perSections = static_cast<float>(sectionList.size()) * 0.12f;
    return std::max(0.22f, std::min(perSections, 0.45f));
}

QRect KvActionSheet::targetBounds() const
{
    return target ? target->rect() : QRect();
}

KvActionSheetDelegate* KvActionSheet::delegate() const
{
    // delegateIsObject separates a destroyed QObject delegate, which yields null, from one that
    // never was a QObject, which is returned as is.
    return delegateIsObject && delegateObject.isNull() ? nullptr : sheetDelegate;
}

void KvActionSheet::setDelegate(KvActionSheetDelegate* value)
{
    sheetDelegate = value;
    delegateObject = dynamic_cast<QObject*>(value);
    delegateIsObject = !delegateObject.isNull();
}

void KvActionSheet::setBackgroundColor(const QColor& color)
{
    // Kept so layoutForVisible(true) can restore it after the hidden state has made the layer
    // transparent.
    realBackgroundColor = color;
    layer()->setBackgroundColor(color);
}

void KvActionSheet::stopTouches()
{
    // Counted locally as well, so the destructor knows how many global stops it must give back.
    ++heldTouchStops;
    InteractionEvents::beginIgnoring();
}

void KvActionSheet::resumeTouches()
{
    // Guards against ending a global stop this sheet does not hold.
    if (heldTouchStops > 0) {
        --heldTouchStops;
        InteractionEvents::endIgnoring();
    }
}

void KvActionSheet::observeTarget()
{
    // Clearing first means showing again does not register the notification or the filter twice.
    stopObserving();
    platform::NotificationCenter::defaultCenter().observe(this, &platform::NotificationCenter::statusBarFrameDidChange,
                                                          [this] { orientationChanged(); });
    // On the desktop the view can change its size without the screen doing so: that counts too.
    observed = target;
    if (observed) {
        // Resizes of the target then reach eventFilter and relayout through orientationChanged.
        observed->installEventFilter(this);
    }
}

void KvActionSheet::stopObserving()
{
    platform::NotificationCenter::defaultCenter().removeObserver(this,
                                                                 &platform::NotificationCenter::statusBarFrameDidChange);
    if (observed) {
        observed->removeEventFilter(this);
    }
    observed = nullptr;
}

// Clicks and wheel turns on the dimmed area (and what the sections leave) stay with the sheet, as
// touches on a phone's view do: nothing beneath it hears them.
void KvActionSheet::mousePressEvent(QMouseEvent* event)
{
    event->accept();
}

void KvActionSheet::mouseReleaseEvent(QMouseEvent* event)
{
    event->accept();
}

void KvActionSheet::mouseDoubleClickEvent(QMouseEvent* event)
{
    event->accept();
}

void KvActionSheet::wheelEvent(QWheelEvent* event)
{
    event->accept();
}

bool KvActionSheet::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == observed && event->type() == QEvent::Resize) {
        orientationChanged();
    }
    // The filter only observes; the event still reaches the target.
    return View::eventFilter(watched, event);
}

// ---- presentation ------------------------------------------------------------------------------

void KvActionSheet::showInView(QWidget* view, bool animated)
{
    // A null view changes nothing and holds no stop.
    if (view == nullptr) {
        return;
    }
    // target must be set before the layout, because isTablet and targetBounds read it. The stop
    // taken here is given back in presented.
    stopTouches();
    target = view;
    layoutSheetInitial(true);
    if (KvActionSheetDelegate* d = delegate()) {
        d->actionSheetWillPresent(this);
    }
    observeTarget();
    // When animated, this lays out the hidden state first: a transparent dim, and the host either
    // below the bottom edge or at alpha 0. The animation block then moves it to the visible state.
    layoutForVisible(!animated);
    setParent(view);
    show();
    raise();
    takeInput();
    if (!animated) {
        presented();
        return;
    }
    QPointer<KvActionSheet> self(this);
    // The completion checks a QPointer because the sheet may be deleted during the animation.
    KvActionSheetLayer::animate(
        presentationDuration(), [this] { layoutForVisible(true); },
        [self](bool) {
            if (self) {
                self->presented();
            }
        });
}

void KvActionSheet::presented()
{
    resumeTouches();
    if (KvActionSheetDelegate* d = delegate()) {
        d->actionSheetDidPresent(this);
    }
}

void KvActionSheet::takeInput()
{
    // Reset so a sheet shown again after a dismissal accepts presses.
    leaving = false;
    QPointer<KvActionSheet> self(this);
    platform::Presenter::shared().beginCovering(this, [self](QKeyEvent* event) {
        return self ? self->handleKey(event) : false;
    });
}

bool KvActionSheet::handleKey(QKeyEvent* event)
{
    // Only a bare Escape is handled; keypad marking is ignored, while Shift+Escape, for example,
    // returns false.
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    if (event->key() != Qt::Key_Escape || modifiers != Qt::NoModifier) {
        return false;
    }
    // An auto-repeat or an Escape during slide-out is still consumed, so it never reaches the view
    // beneath.
    if (leaving || event->isAutoRepeat()) {
        return true;
    }
    // The cancel button wins over the outside-tap block; with neither, Escape is consumed with no
    // effect.
    if (cancelIndexPath) {
        buttonPressed(*cancelIndexPath);
    } else if (outsidePressBlock) {
        outsidePressBlock(this);
    }
    return true;
}

void KvActionSheet::dismissAnimated(bool animated)
{
    // Set first, so any button press or Escape during the slide-out does nothing. The stop taken
    // next is held until finishDismissal.
    leaving = true;
    stopTouches();
    if (KvActionSheetDelegate* d = delegate()) {
        d->actionSheetWillDismiss(this);
    }
    if (!animated) {
        layoutForVisible(false);
        finishDismissal();
        return;
    }
    QPointer<KvActionSheet> self(this);
    KvActionSheetLayer::animate(
        presentationDuration(), [this] { layoutForVisible(false); },
        [self](bool) {
            if (self) {
                self->finishDismissal();
            }
        });
}

void KvActionSheet::finishDismissal()
{
    // The focus goes back before the sheet's buttons are hidden, so Qt does not pass it on to
    // some stop of the view beneath first.
    platform::Presenter::shared().endCovering(this);
    leaving = false;
    // The arrow is made again by the next anchorSheetAtPoint.
    if (arrow) {
        arrow->hide();
        arrow->deleteLater();
    }
    arrow = nullptr;
    // A null target makes isVisible false, so a later orientationChanged returns early.
    target = nullptr;
    hide();
    setParent(nullptr);
    // Clearing the anchor means a later relayout treats the sheet as a column, not a popover.
    anchored = false;
    anchoredDirection = 0;
    anchor = QPointF(0, 0);
    stopObserving();
    resumeTouches();
    if (KvActionSheetDelegate* d = delegate()) {
        d->actionSheetDidDismiss(this);
    }
    // Deletion comes last, after the delegate has been told.
    if (deleteWhenDismissed) {
        deleteLater();
    }
}

void KvActionSheet::showFromPoint(QPointF point, QWidget* view, unsigned direction, bool animated)
{
    // Outside the tablet forms the direction is never checked, and the sheet slides up as usual.
    if (!usesTabletForms(view)) {
        showInView(view, animated);
        return;
    }
    // Checked before the touch handling stops, so that a bad direction leaves input working.
    checkDirection(direction);
    // The direction is checked before the null view, so a bad direction throws even without a
    // view.
    if (view == nullptr) {
        return;
    }
    stopTouches();
    target = view;
    // moveToPoint takes and returns its own stop. It lays out the popover, anchors it and sets
    // anchored for later relayouts.
    moveToPoint(point, direction, false);
    if (KvActionSheetDelegate* d = delegate()) {
        d->actionSheetWillPresent(this);
    }
    observeTarget();
    layoutForVisible(!animated);
    setParent(view);
    show();
    raise();
    takeInput();
    if (!animated) {
        presented();
        return;
    }
    QPointer<KvActionSheet> self(this);
    KvActionSheetLayer::animate(
        popoverDuration, [this] { layoutForVisible(true); },
        [self](bool) {
            if (self) {
                self->presented();
            }
        });
}

void KvActionSheet::moveToPoint(QPointF point, unsigned direction, bool animated)
{
    if (!isTablet()) {
        return;
    }
    // Checked before the touch handling stops and the flag is set, so that input keeps working.
    checkDirection(direction);
    stopTouches();
    // Suppression is switched back on after animate returns, not when the animation ends.
    KvActionSheetLayer::setAnimationsSuppressed(true);
    const auto changes = [this, point, direction] {
        const QRect bounds = targetBounds();
        // The sheet first covers the whole target, so the dimming fills it.
        setFrame(this, bounds);
        const double w = bounds.width();
        const double h = bounds.height();
        QRectF available;
        // Space on the arrow's far side of the point, 10 points away. Example: direction 0 at
        // (100, 50) in an 800-wide view gives x 110 and width 690.
        switch (direction) {
        case 0:
            available = QRectF(point.x() + 10, 0, w - point.x() - 10, h);
            break;
        case 1:
            available = QRectF(0, 0, point.x() - 10, h);
            break;
        case 2:
            available = QRectF(0, point.y() + 10, w, h - point.y() - 10);
            break;
        default:
            available = QRectF(0, 0, w, point.y() - 10);
            break;
        }
        platform::Layer* box = host->layer();
        // White on a light screen; the dark style's card colour on a dark one, like the sections.
        box->setBackgroundColor(platform::namedColor(QStringLiteral("DialogBackground")));
        box->setCornerRadius(3);
        box->setShadowColor(Qt::black);
        box->setShadowOffset(QPointF(0, 0));
        box->setShadowRadius(4);
        box->setShadowOpacity(0.2);
        // 5 points of margin on every side, then the caller's insets.
        available = insetRect(available.adjusted(5, 5, -5, -5), insets);
        // The continuous layout forces the width to 300 and stacks the sections with no outer
        // margins.
        layoutSheetForFrame(available, false, true, true);
        anchorSheetAtPoint(point, direction, available);
    };
    // When animated, touches come back at the animation's end; otherwise they come back at once.
    if (animated) {
        QPointer<KvActionSheet> self(this);
        KvActionSheetLayer::animate(popoverDuration, changes, [self](bool) {
            if (self) {
                self->resumeTouches();
            }
        });
    } else {
        changes();
        resumeTouches();
    }
    KvActionSheetLayer::setAnimationsSuppressed(false);
}

void KvActionSheet::orientationChanged()
{
    // Returns early when the sheet is not shown, or when a resize left the target's size equal to
    // the sheet's frame.
    if (!isVisible() || targetBounds().size() == frameOf(this).size().toSize()) {
        return;
    }
    KvActionSheetLayer::setAnimationsSuppressed(true);
    platform::animate(
        isTablet() ? 0.4 : 0.3, 0, platform::BeginFromCurrentState,
        [this] {
            // A popover is re-anchored at its stored point and direction; a phone sheet or tablet
            // column is laid out again without setting up the sections again.
            if (anchored) {
                moveToPoint(anchor, anchoredDirection, false);
            } else {
                layoutSheetInitial(false);
            }
        },
        [](bool) { KvActionSheetLayer::setAnimationsSuppressed(false); });
}

// ---- taps and presses --------------------------------------------------------------------------

bool KvActionSheet::gestureRecognizerShouldBegin(platform::GestureRecognizer* recognizer)
{
    // Only the dimmed area itself, not a section or the gaps of the content box.
    const QPoint at = recognizer->location(this).toPoint();
    // The recogniser begins only on the sheet's own area, never on the host or the arrow, and only
    // when there is an outside block to call.
    return rect().contains(at) && childAt(at) == nullptr && static_cast<bool>(outsidePressBlock);
}

void KvActionSheet::tapped(platform::GestureRecognizer*)
{
    if (outsidePressBlock) {
        outsidePressBlock(this);
    }
}

// The block may dismiss or delete the sheet, so the QPointer is checked before the delegate is
// called.
void KvActionSheet::buttonPressed(IndexPath indexPath)
{
    if (leaving) {
        return;  // going already: a second key press while it slides out does nothing
    }
    QPointer<KvActionSheet> self(this);
    if (buttonPressedBlock) {
        buttonPressedBlock(this, indexPath);
    }
    if (!self) {
        return;
    }
    if (KvActionSheetDelegate* d = delegate()) {
        d->actionSheet(this, indexPath);
    }
}

// ---- layout ------------------------------------------------------------------------------------

void KvActionSheet::layoutSheetForFrame(QRectF frame, bool fitToRect, bool initialSetUp, bool continuous)
{
    // Phone and column layouts use 10-point margins and gaps. Example: sections of 50 and 60 give
    // positions 10 and 70 and a content height of 140. Continuous layout gives 0 and 60 and a
    // height of 120.
    if (continuous) {
        frame.setWidth(popoverWidth);
    }
    const double sectionWidth = continuous ? frame.width() : frame.width() - 20;
    const double sectionX = continuous ? 0 : 10;
    double position = continuous ? 0 : 10;
    for (KvActionSheetSection* section : sectionList) {
        if (initialSetUp) {
            section->setUpForContinuous(continuous);
        }
        const QRectF laid = section->layoutForWidth(sectionWidth);
        setFrame(section, QRectF(sectionX, position, laid.width(), laid.height()));
        position += laid.height() + 10;
    }
    const double contentHeight = continuous ? position - 10 : position;
    scrollContent->resize(QSizeF(frame.width(), std::max(0.0, contentHeight)).toSize());

    // The column's area reaches down to the target's bottom edge.
    if (!fitToRect && !continuous) {
        frame.setHeight(targetBounds().height() - frame.y());
    }
    QRectF box;
    // Taller content fills the frame and scrolls. Otherwise the box sits at the bottom on a phone,
    // at the top in a popover, or centred in a column. Example: a frame at y 20, 600 high, with
    // content 140 gives top 250.
    if (contentHeight > frame.height()) {
        box = frame;  // the content scrolls
    } else {
        double top;
        if (fitToRect) {
            top = frame.bottom() - contentHeight;
        } else if (continuous) {
            top = frame.y();
        } else {
            top = frame.y() + (frame.height() - contentHeight) / 2;
        }
        box = QRectF(frame.x(), top, frame.width(), contentHeight);
    }
    setFrame(host, box);
    // layoutForVisible(true) puts the phone's host back at this frame.
    finalFrame = box;
    setFrame(scroll, QRectF(0, 0, box.width(), box.height()));
    scrollToLastPoint(contentHeight, box.height());
}

void KvActionSheet::scrollToLastPoint(double contentHeight, double viewHeight)
{
    // The rectangle (0, content height - 1, 1, 1) in view. The scroll area sets its ranges only
    // when it sees its sizes change, which a widget that is not shown yet does later: set them
    // here.
    QScrollBar* bar = scroll->verticalScrollBar();
    // Example: content 700 in a 500-high view gives a range of 0 to 200 and a value of 200,
    // scrolled to the end; shorter content gives 0.
    const int overflow = std::max(0, static_cast<int>(std::lround(contentHeight - viewHeight)));
    bar->setRange(0, overflow);
    bar->setPageStep(std::max(1, static_cast<int>(std::lround(viewHeight))));
    bar->setValue(overflow);
    scroll->horizontalScrollBar()->setValue(0);
}

void KvActionSheet::layoutSheetInitial(bool initialSetUp)
{
    // Undoes the popover styling that moveToPoint sets, so a sheet that was anchored earlier looks
    // like a plain column or phone sheet.
    const QRectF sheetFrame(targetBounds());
    setFrame(this, sheetFrame);
    platform::Layer* box = host->layer();
    box->setCornerRadius(0);
    box->setShadowOpacity(0);
    box->setBackgroundColor(Qt::transparent);
    const bool tablet = isTablet();
    const double phoneWidth = std::min(sheetFrame.width(), widestPhoneSheet);
    // Example: a 1024-wide tablet view gives x 352. A 375-wide phone gives a 375-wide sheet at x
    // 0; the sheet is 414 wide at most on wider phone windows.
    const double x = tablet ? (sheetFrame.width() - tabletColumnWidth) / 2
                            : sheetFrame.x() + (sheetFrame.width() - phoneWidth) / 2;
    const double w = tablet ? tabletColumnWidth : phoneWidth;
    const QRectF area(x + insets.left, sheetFrame.y() + insets.top, w - insets.left - insets.right,
                      sheetFrame.height() - insets.top - insets.bottom);
    // A phone's sheet sits on the bottom edge, a tablet's in the middle.
    layoutSheetForFrame(area, !tablet, initialSetUp, false);
}

// Tablet forms fade through alpha; a phone sheet slides between finalFrame and a frame just below
// the target's bottom edge.
void KvActionSheet::layoutForVisible(bool visible)
{
    const bool tablet = isTablet();
    if (visible) {
        layer()->setBackgroundColor(realBackgroundColor);
        if (tablet) {
            host->setAlpha(1);
            if (arrow) {
                arrow->setAlpha(1);
            }
        } else {
            setFrame(host, finalFrame);
        }
        return;
    }
    layer()->setBackgroundColor(Qt::transparent);
    if (tablet) {
        host->setAlpha(0);
        if (arrow) {
            arrow->setAlpha(0);
        }
    } else {
        // Just below the bottom edge, as high as the content.
        setFrame(host,
                 QRectF(frameOf(host).x(), targetBounds().height(), scrollContent->width(), scrollContent->height()));
    }
}

void KvActionSheet::anchorSheetAtPoint(QPointF p, unsigned direction, const QRectF& available)
{
    anchored = true;
    anchor = p;
    anchoredDirection = direction;
    QRectF sheet = frameOf(host);
    const double sw = sheet.width();
    const double sh = sheet.height();
    // The arrow is 10 by 20 when it points sideways and 20 by 10 when it points up or down.
    QRectF arrowFrame(QPointF(0, 0), direction < 2 ? QSizeF(10, 20) : QSizeF(20, 10));
    switch (direction) {
    case 0:
        sheet.moveLeft(p.x() + 10);
        arrowFrame.moveTopLeft(QPointF(p.x(), p.y() - 10));
        break;
    case 1:
        sheet.moveLeft(p.x() - sw - 10);
        arrowFrame.moveTopLeft(QPointF(p.x() - 10, p.y() - 10));
        break;
    case 2:
        sheet.moveTop(p.y() + 10);
        arrowFrame.moveTopLeft(QPointF(p.x() - 10, p.y()));
        break;
    case 3:
        sheet.moveTop(p.y() - sh - 10);
        arrowFrame.moveTopLeft(QPointF(p.x() - 10, p.y() - 10));
        break;
    default:
        arrowFrame.moveTopLeft(p);
        break;
    }
    // Along the arrow's edge the sheet centres on the point as far as the area allows, and always
    // keeps 3 points beside the arrow's base.
    if (direction >= 2) {
        sheet.moveLeft(std::min(std::max(std::min(available.left(), arrowFrame.left() - 3), p.x() - sw / 2),
                                std::max(available.right() - sw, arrowFrame.right() + 3 - sw)));
    } else {
        sheet.moveTop(std::min(std::max(available.bottom() - sh, arrowFrame.bottom() + 3 - sh),
                               std::min(std::max(available.top(), p.y() - sh / 2), arrowFrame.top() - 3)));
    }
    // Made once and reused while shown; finishDismissal deletes it.
    if (arrow.isNull()) {
        arrow = new KvActionSheetTriangle(this);
        arrow->setObjectName(QStringLiteral("arrowView"));
        arrow->show();
    }
    arrow->setFrame(arrowFrame, direction);
    const QRectF bounds(targetBounds());
    // This only warns; the frame is still applied even when the sheet overflows.
    if (!bounds.contains(sheet) || !bounds.contains(arrowFrame)) {
        qWarning(
            "WARNING: Action sheet does not fit within view bounds! Select a different arrow "
            "direction or "
            "provide a different anchor point!");
    }
    setFrame(host, sheet);
}

}  // namespace ui::screens
