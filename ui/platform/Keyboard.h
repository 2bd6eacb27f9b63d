#pragma once
// The on-screen keyboard: its show and hide notices (with the keyboard's frames before and after,
// in screen coordinates) come from the input method; on a desktop without one nothing is posted,
// and tests post the notices themselves. Keyboard::shared() follows the notices, whoever posts them.

#include <QObject>
#include <QRectF>

namespace ui::platform {

class Keyboard : public QObject {
    Q_OBJECT
public:
    static Keyboard& shared();

    bool isShown() const { return shown; }
    QRectF frame() const { return lastFrame; }

    // Posts the notices of a keyboard appearing with (or changing to) the frame end.
    static void postShow(const QRectF& end, const QRectF& begin = {});
    static void postHide(const QRectF& begin = {});

private:
    Keyboard();
    void inputMethodChanged();

    bool shown = false;
    QRectF lastFrame;
};

}  // namespace ui::platform
