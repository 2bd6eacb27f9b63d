#include "ui/platform/WindowPlacement.h"

#include "ui/platform/Paths.h"

#include <QGuiApplication>
#include <QScreen>
#include <QSettings>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <cmath>

namespace ui::platform::WindowPlacement {

namespace {

// Marks a window placed as on a first start, which keeps the phone's shape when the frame turns
// out larger than guessed.
const char* const firstStartProperty = "veiltextFirstPlacement";
// The minimum size the window had before the first placement lowered it.
const char* const firstMinimumProperty = "veiltextFirstMinimum";

QRect withFrame(const QRect& inside, const QMargins& frame)
{
    return inside.marginsAdded(frame);
}

qint64 overlap(const QRect& a, const QRect& b)
{
    const QRect common = a.intersected(b);
    return common.isEmpty() ? 0 : qint64(common.width()) * common.height();
}

QList<QRect> availableAreas()
{
    QList<QRect> areas;
    if (QScreen* primary = QGuiApplication::primaryScreen()) {
        areas.append(primary->availableGeometry());
    }
    for (QScreen* screen : QGuiApplication::screens()) {
        if (screen != QGuiApplication::primaryScreen()) {
            areas.append(screen->availableGeometry());
        }
    }
    return areas;
}

// The free area of the screen that holds most of outer (the primary one when none does).
QRect areaFor(const QRect& outer, const QList<QRect>& areas)
{
    QRect best = areas.first();
    qint64 bestOverlap = 0;
    for (const QRect& area : areas) {
        const qint64 o = overlap(outer, area);
        if (o > bestOverlap) {
            best = area;
            bestOverlap = o;
        }
    }
    return best;
}

// The frame: the window manager's, once it has framed the window; else the one kept from the
// last run (the same window manager, most likely); else none.
QMargins frameOf(const QWidget* window, const QMargins& kept)
{
    if (const QWindow* handle = window->windowHandle(); handle != nullptr && handle->isVisible()) {
        const QMargins margins = handle->frameMargins();
        if (!margins.isNull()) {
            return margins;
        }
    }
    return kept;
}

// The minimum size comes down to what fits the area (it never pushes the window past it).
void limitMinimumSize(QWidget* window, const QRect& inside)
{
    const QSize minimum = window->minimumSize();
    window->setMinimumSize(minimum.boundedTo(inside.size()));
}

QMargins keptFrame;

}  // namespace

QRect firstGeometry(const QRect& available, const QMargins& frame, const QSize& minimum)
{
    const int roomWidth = std::max(1, available.width() - frame.left() - frame.right());
    const int roomHeight = std::max(1, available.height() - frame.top() - frame.bottom());
    QSize size = phoneSize;
    if (size.width() > roomWidth || size.height() > roomHeight) {
        // The largest size of the shape that fits: the tighter side sets the scale, the other is
        // rounded down so that the window never passes the area.
        if (qint64(roomWidth) * phoneSize.height() <= qint64(roomHeight) * phoneSize.width()) {
            size = QSize(roomWidth, int(qint64(roomWidth) * phoneSize.height() / phoneSize.width()));
        } else {
            size = QSize(int(qint64(roomHeight) * phoneSize.width() / phoneSize.height()), roomHeight);
        }
        // A shape narrower than the screens' least width would cut their controls off.
        size = size.expandedTo(minimum).boundedTo(QSize(roomWidth, roomHeight)).expandedTo(QSize(1, 1));
    }
    const QSize outer = size.grownBy(frame);
    const QPoint outerTopLeft(available.x() + (available.width() - outer.width()) / 2,
                              available.y() + (available.height() - outer.height()) / 2);
    return QRect(outerTopLeft + QPoint(frame.left(), frame.top()), size);
}

QRect fittedGeometry(const QRect& kept, const QList<QRect>& areas, const QMargins& frame)
{
    if (areas.isEmpty() || kept.isEmpty()) {
        return kept;
    }
    const QRect outer = withFrame(kept, frame);
    for (const QRect& area : areas) {
        if (area.contains(outer)) {
            return kept;
        }
    }
    const QRect area = areaFor(outer, areas);
    const QSize room(std::max(1, area.width() - frame.left() - frame.right()),
                     std::max(1, area.height() - frame.top() - frame.bottom()));
    const QSize size = kept.size().boundedTo(room);
    QRect placed(outer.topLeft(), size.grownBy(frame));
    // Moved only as far as it must: first back over the right and bottom edges, then the left and
    // top (a frame wider than the area keeps its title bar on the screen).
    if (placed.right() > area.right()) {
        placed.moveRight(area.right());
    }
    if (placed.bottom() > area.bottom()) {
        placed.moveBottom(area.bottom());
    }
    if (placed.left() < area.left()) {
        placed.moveLeft(area.left());
    }
    if (placed.top() < area.top()) {
        placed.moveTop(area.top());
    }
    return placed.marginsRemoved(frame);
}

std::optional<State> load()
{
    const QSettings file(Paths::windowFile(), QSettings::IniFormat);
    if (file.status() != QSettings::NoError) {
        return std::nullopt;
    }
    auto number = [&file](const char* key, bool& ok) {
        bool read = false;
        const int value = file.value(QLatin1String(key)).toString().trimmed().toInt(&read);
        ok = ok && read;
        return value;
    };
    bool ok = true;
    const QRect geometry(number("window/x", ok), number("window/y", ok), number("window/width", ok),
                         number("window/height", ok));
    if (!ok || geometry.width() <= 0 || geometry.height() <= 0) {
        return std::nullopt;
    }
    State state;
    state.geometry = geometry;
    state.maximized = file.value(QStringLiteral("window/maximized")).toString() == QLatin1String("true");
    bool frameOk = true;
    const QMargins frame(number("frame/left", frameOk), number("frame/top", frameOk), number("frame/right", frameOk),
                         number("frame/bottom", frameOk));
    // A frame is a few dozen pixels at most; anything else is no frame this window had.
    if (frameOk && frame.left() >= 0 && frame.top() >= 0 && frame.right() >= 0 && frame.bottom() >= 0 &&
        std::max({frame.left(), frame.top(), frame.right(), frame.bottom()}) <= 200) {
        state.frame = frame;
    }
    return state;
}

void save(const State& state)
{
    QSettings file(Paths::windowFile(), QSettings::IniFormat);
    file.setValue(QStringLiteral("window/x"), state.geometry.x());
    file.setValue(QStringLiteral("window/y"), state.geometry.y());
    file.setValue(QStringLiteral("window/width"), state.geometry.width());
    file.setValue(QStringLiteral("window/height"), state.geometry.height());
    file.setValue(QStringLiteral("window/maximized"), state.maximized ? QStringLiteral("true") : QStringLiteral("false"));
    file.setValue(QStringLiteral("frame/left"), state.frame.left());
    file.setValue(QStringLiteral("frame/top"), state.frame.top());
    file.setValue(QStringLiteral("frame/right"), state.frame.right());
    file.setValue(QStringLiteral("frame/bottom"), state.frame.bottom());
    file.sync();
}

bool restore(QWidget* window)
{
    const QList<QRect> areas = availableAreas();
    if (areas.isEmpty()) {
        return false;
    }
    const std::optional<State> state = load();
    keptFrame = state ? state->frame : QMargins();
    QRect geometry;
    if (state) {
        geometry = fittedGeometry(state->geometry, areas, keptFrame);
        window->setProperty(firstStartProperty, false);
    } else {
        geometry = firstGeometry(areas.first(), keptFrame, window->minimumSize());
        window->setProperty(firstStartProperty, true);
        window->setProperty(firstMinimumProperty, window->minimumSize());
    }
    limitMinimumSize(window, geometry);
    window->setGeometry(geometry);
    return state && state->maximized;
}

QRect fitToScreens(QWidget* window)
{
    if (window->isMaximized() || window->isFullScreen() || window->isMinimized()) {
        return {};
    }
    const QList<QRect> areas = availableAreas();
    if (areas.isEmpty()) {
        return {};
    }
    const QMargins frame = frameOf(window, keptFrame);
    const QRect now = window->geometry();
    QRect geometry;
    if (window->property(firstStartProperty).toBool()) {
        const QRect outer = withFrame(now, frame);
        const QRect area = areaFor(outer, areas);
        if (area.contains(outer)) {
            return {};
        }
        geometry = firstGeometry(area, frame, window->property(firstMinimumProperty).toSize());
    } else {
        geometry = fittedGeometry(now, areas, frame);
    }
    if (geometry == now) {
        return {};
    }
    limitMinimumSize(window, geometry);
    window->setGeometry(geometry);
    return geometry;
}

void remember(const QWidget* window)
{
    State state;
    const bool maximized = window->isMaximized() || window->isFullScreen();
    state.geometry = maximized || window->isMinimized() ? window->normalGeometry() : window->geometry();
    if (state.geometry.isEmpty()) {
        state.geometry = window->geometry();
    }
    state.maximized = window->isMaximized();
    state.frame = frameOf(window, keptFrame);
    save(state);
}

namespace {

// Watches the shown window until the window manager has framed it, and the screens for as long
// as it is open.
class Fitter : public QObject {
public:
    explicit Fitter(QWidget* window) : QObject(window), window(window)
    {
        auto* app = qGuiApp;
        connect(app, &QGuiApplication::screenAdded, this, &Fitter::watchScreens);
        connect(app, &QGuiApplication::screenRemoved, this, &Fitter::watchScreens);
        watchScreens();
        window->installEventFilter(this);
        // A window manager frames the window a moment after it is mapped, and tells nothing the
        // window hears of: the frame is checked again while it settles.
        for (int delay : {0, 50, 200, 600}) {
            QTimer::singleShot(delay, this, &Fitter::fit);
        }
        QTimer::singleShot(framingMilliseconds, this, [this] {
            fit();
            this->window->setProperty(firstStartProperty, false);
        });
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == window && (event->type() == QEvent::Show || event->type() == QEvent::WindowStateChange)) {
            QTimer::singleShot(0, this, &Fitter::fit);
        }
        return false;
    }

private:
    void fit() { fitToScreens(window); }

    void watchScreens()
    {
        for (QScreen* screen : QGuiApplication::screens()) {
            connect(screen, &QScreen::availableGeometryChanged, this, &Fitter::fit, Qt::UniqueConnection);
        }
        // After the screen list has changed: Qt moves the window off a removed screen first.
        QTimer::singleShot(0, this, &Fitter::fit);
    }

    QWidget* window;
};

}  // namespace

void show(QWidget* window)
{
    const bool maximized = restore(window);
    if (maximized) {
        window->showMaximized();
    } else {
        window->show();
    }
    new Fitter(window);
}

}  // namespace ui::platform::WindowPlacement
