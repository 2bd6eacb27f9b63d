#pragma once
// Announcements to the screen reader: the text becomes the accessible name of an invisible
// announcer in the screen, and an Alert event on it asks assistive technology to read it out.

#include <QString>
#include <QStringList>

namespace ui::platform {

class Accessibility {
public:
    // Announces text (a null text announces an empty one). Main thread.
    static void announce(const QString& text = {});

    // The most recent announcements, oldest first (tests).
    static QStringList lastAnnouncements();
    static void clearAnnouncements();
};

}  // namespace ui::platform
