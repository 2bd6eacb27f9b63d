#pragma once
// Taps and pans from the mouse, recognised on a view for everything that happens inside it (its
// subviews included), as a phone's gesture recognisers see touches.

#include <QObject>
#include <QPoint>
#include <QPointF>
#include <QPointer>
#include <QWidget>

#include <functional>

namespace ui::platform {

class GestureRecognizer : public QObject {
    Q_OBJECT
public:
    enum class State { Possible, Began, Changed, Ended, Cancelled, Failed };

    explicit GestureRecognizer(QWidget* view);
    ~GestureRecognizer() override;

    QWidget* view() const { return target; }
    State state() const { return currentState; }
    bool isEnabled() const { return enabled; }
    void setEnabled(bool value) { enabled = value; }

    // Where the gesture is, in the coordinates of widget (the view when none).
    QPointF location(QWidget* widget = nullptr) const;

    // Asked when a gesture is about to begin; false keeps it from beginning.
    std::function<bool(GestureRecognizer*)> shouldBegin;
    // Called on each state change that a handler hears (began, changed, ended, cancelled; a tap
    // reports ended only).
    std::function<void(GestureRecognizer*)> action;
    // A recognised gesture cancels the mouse events to the views beneath when true.
    bool cancelsTouchesInView = true;

    bool eventFilter(QObject* watched, QEvent* event) override;

protected:
    virtual bool press(QPointF global) = 0;
    virtual bool move(QPointF global) = 0;
    virtual bool release(QPointF global) = 0;
    void setState(State state);

    QPointer<QWidget> target;
    QPointF lastGlobal;
    State currentState = State::Possible;
    bool enabled = true;
    bool tracking = false;

private:
    const QEvent* lastEvent = nullptr;
    quint64 lastStamp = 0;
    int lastType = 0;
};

class TapGestureRecognizer : public GestureRecognizer {
    Q_OBJECT
public:
    using GestureRecognizer::GestureRecognizer;

protected:
    bool press(QPointF global) override;
    bool move(QPointF global) override;
    bool release(QPointF global) override;

private:
    QPointF start;
};

class PanGestureRecognizer : public GestureRecognizer {
    Q_OBJECT
public:
    using GestureRecognizer::GestureRecognizer;

    // The movement since the pan began, in the coordinates of widget (the view when none).
    QPointF translation(QWidget* widget = nullptr) const;
    void setTranslation(QPointF value);
    // Simulated or real: cancels a running pan (the system took it away).
    void cancel();

protected:
    bool press(QPointF global) override;
    bool move(QPointF global) override;
    bool release(QPointF global) override;

private:
    QPointF start;
    QPointF offset;
};

}  // namespace ui::platform
