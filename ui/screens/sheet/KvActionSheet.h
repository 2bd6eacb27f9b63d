#pragma once
// A sheet of sections over a dimmed view. On a phone it slides up from the bottom edge of the view;
// on a tablet, and in a desktop's wide window, it fades in as a column 320 points wide in the
// middle, or, shown from a point, as a popover with an arrow. The sheet lies over its target view as a child that fills it; frames are
// set by hand. While it comes and goes the application's touch handling is stopped.
//
// The sheet does not dismiss itself when a button is pressed: its buttonPressedBlock or its
// delegate decide. A sheet made by actionSheetWithSections deletes itself once dismissed; one made
// with new belongs to the caller and can be shown again.
//
// While it is shown the sheet owns the keyboard and the mouse, as a presented screen does: the
// focus goes to its first button, Tab and Shift+Tab go round its buttons, Return or Space press
// the focused one, Escape does what its cancel button does (cancelIndexPath; without one, what a
// tap on the dimmed area does), nothing reaches the view beneath, and the focus goes back where
// it was once the sheet has gone.

#include "ui/platform/Gestures.h"
#include "ui/platform/View.h"
#include "ui/screens/shared/EdgeInsets.h"
#include "ui/screens/sheet/KvActionSheetDelegate.h"
#include "ui/screens/sheet/KvActionSheetSection.h"
#include "ui/screens/sheet/KvActionSheetView.h"

#include <QList>
#include <QPointer>
#include <QRectF>

#include <functional>
#include <optional>

class QKeyEvent;
class QScrollArea;

namespace ui::screens {

class KvActionSheet : public platform::View {
    Q_OBJECT
public:
    using ButtonPressedBlock = std::function<void(KvActionSheet*, IndexPath)>;
    using OutsidePressBlock = std::function<void(KvActionSheet*)>;

    // The sheet takes the sections.
    explicit KvActionSheet(const QList<KvActionSheetSection*>& sections);
    ~KvActionSheet() override;
    // A one-shot sheet: it deletes itself once a dismissal has finished.
    static KvActionSheet* actionSheetWithSections(const QList<KvActionSheetSection*>& sections);

    // Phone and tablet presentation.
    void showInView(QWidget* view, bool animated);
    void dismissAnimated(bool animated);
    // A popover with its arrow at point, on a tablet (direction 0 left, 1 right, 2 up, 3 down);
    // anywhere else the same as showInView. Throws std::invalid_argument for a direction above 3
    // on a tablet, before anything changed.
    void showFromPoint(QPointF point, QWidget* view, unsigned direction, bool animated);
    // Re-anchors the popover; does nothing except on a tablet, where a direction above 3 throws
    // std::invalid_argument before anything changed.
    void moveToPoint(QPointF point, unsigned direction, bool animated);

    // The dimming colour; kept for the shown state as well as applied.
    void setBackgroundColor(const QColor& color);

    // Steps of the presentation, public as on the phone.
    bool gestureRecognizerShouldBegin(platform::GestureRecognizer* recognizer);
    void tapped(platform::GestureRecognizer* recognizer);
    void orientationChanged();
    void buttonPressed(IndexPath indexPath);
    void layoutSheetForFrame(QRectF frame, bool fitToRect, bool initialSetUp, bool continuous);
    void layoutForVisible(bool visible);
    void layoutSheetInitial(bool initialSetUp);
    void anchorSheetAtPoint(QPointF point, unsigned direction, const QRectF& availableFrame);

    // The view the sheet is shown in; none while not shown.
    QWidget* targetView() const { return target.data(); }
    const QList<KvActionSheetSection*>& sections() const { return sectionList; }
    // Shown in a view (even one that is itself hidden). Hides QWidget::isVisible on purpose.
    bool isVisible() const { return !target.isNull(); }

    // Weak: a delegate that is a QObject is forgotten when it is destroyed.
    KvActionSheetDelegate* delegate() const;
    void setDelegate(KvActionSheetDelegate* delegate);

    // Called first on every button press.
    ButtonPressedBlock buttonPressedBlock;
    // Called for a tap on the dimmed area; without it such taps are ignored.
    OutsidePressBlock outsidePressBlock;
    // The button that cancels the sheet, which Escape presses.
    std::optional<IndexPath> cancelIndexPath;
    // Margins of the sheet's layout area inside the target view.
    EdgeInsets insets;

    // The parts, for tests and screenshots.
    QScrollArea* scrollView() const { return scroll; }
    KvActionSheetView* scrollViewHost() const { return host; }
    KvActionSheetTriangle* arrowView() const { return arrow.data(); }
    QRectF finalContentFrame() const { return finalFrame; }
    bool anchoredAtPoint() const { return anchored; }
    QPointF anchorPoint() const { return anchor; }
    unsigned anchoredArrowDirection() const { return anchoredDirection; }

    // Whether a sheet shown in view takes the tablet's forms (a column in the middle, a popover):
    // on a tablet, and in a window wider than a phone's column.
    static bool usesTabletForms(const QWidget* view);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    // The tablet's forms for the view shown in.
    bool isTablet() const;
    double presentationDuration() const;
    QRect targetBounds() const;
    void observeTarget();
    void stopObserving();
    void stopTouches();
    void resumeTouches();
    void presented();
    void finishDismissal();
    void scrollToLastPoint(double contentHeight, double viewHeight);
    // Owns the keyboard and the mouse from now until the dismissal ends.
    void takeInput();
    // The keys the sheet takes while it owns the keyboard.
    bool handleKey(QKeyEvent* event);

    QScrollArea* scroll = nullptr;
    QWidget* scrollContent = nullptr;
    QPointer<KvActionSheetTriangle> arrow;
    KvActionSheetView* host = nullptr;
    QRectF finalFrame;
    QColor realBackgroundColor;
    bool anchored = false;
    QPointF anchor;
    unsigned anchoredDirection = 0;
    QPointer<QWidget> target;
    QPointer<QWidget> observed;
    QList<KvActionSheetSection*> sectionList;
    KvActionSheetDelegate* sheetDelegate = nullptr;
    QPointer<QObject> delegateObject;
    bool delegateIsObject = false;
    platform::TapGestureRecognizer* tap = nullptr;
    // Stops of the touch handling this sheet holds; given back if it dies meanwhile.
    int heldTouchStops = 0;
    bool deleteWhenDismissed = false;
    // Between dismissAnimated and the end of the dismissal: presses do nothing more.
    bool leaving = false;
};

}  // namespace ui::screens
