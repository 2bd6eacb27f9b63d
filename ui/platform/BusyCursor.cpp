#include "ui/platform/BusyCursor.h"

#include "ui/platform/Clock.h"

#include <QApplication>
#include <QCursor>

namespace ui::platform {

BusyCursor::BusyCursor(QObject* parent) : QObject(parent)
{
}

BusyCursor::~BusyCursor()
{
    hide();
}

void BusyCursor::begin()
{
    if (depth++ > 0) {
        return;
    }
    timer = Timer::scheduled(delay, false, this, [this](Timer*) {
        if (depth > 0) {
            show();
        }
    });
}

void BusyCursor::end()
{
    if (depth == 0 || --depth > 0) {
        return;
    }
    if (timer) {
        timer->invalidate();
        timer->deleteLater();
        timer = nullptr;
    }
    hide();
}

void BusyCursor::show()
{
    if (shown) {
        return;
    }
    shown = true;
    // The window still answers (it scrolls, it copies), so the pointer with a busy mark rather
    // than the plain wait cursor.
    QApplication::setOverrideCursor(Qt::BusyCursor);
    emit shownChanged(true);
}

void BusyCursor::hide()
{
    if (!shown) {
        return;
    }
    shown = false;
    QApplication::restoreOverrideCursor();
    emit shownChanged(false);
}

}  // namespace ui::platform
