#include "ui/platform/Accessibility.h"

#include "ui/platform/Screen.h"

#include <QAccessible>
#include <QPointer>
#include <QWidget>

namespace ui::platform {

namespace {

// Enough to see what a test provoked, without growing through a long session.
constexpr qsizetype recordLimit = 32;

QStringList& records()
{
    static QStringList list;
    return list;
}

QWidget* announcer(Screen* screen)
{
    static QPointer<QWidget> widget;
    if (!widget || widget->parent() != screen) {
        widget = new QWidget(screen);
        widget->setObjectName(QStringLiteral("accessibilityAnnouncer"));
        widget->setAttribute(Qt::WA_TransparentForMouseEvents);
        // Shown but of no size: assistive technology skips objects that are not showing.
        widget->setGeometry(0, 0, 0, 0);
        widget->show();
    }
    return widget;
}

}  // namespace

void Accessibility::announce(const QString& text)
{
    const QString spoken = text.isNull() ? QString(QLatin1String("")) : text;
    QStringList& list = records();
    list.append(spoken);
    if (list.size() > recordLimit) {
        list.removeFirst();
    }
    Screen* screen = Screen::existing();
    if (screen == nullptr) {
        return;
    }
    QWidget* target = announcer(screen);
    target->setAccessibleName(spoken);
    QAccessibleEvent event(target, QAccessible::Alert);
    QAccessible::updateAccessibility(&event);
}

QStringList Accessibility::lastAnnouncements()
{
    return records();
}

void Accessibility::clearAnnouncements()
{
    records().clear();
}

}  // namespace ui::platform
