#include "ui/platform/NotificationCenter.h"

#include <QCoreApplication>

namespace ui::platform {

NotificationCenter& NotificationCenter::defaultCenter()
{
    // Lives to the end of the process, on the application's thread whoever asks first.
    static NotificationCenter* center = [] {
        auto* made = new NotificationCenter;
        if (QCoreApplication* app = QCoreApplication::instance()) {
            made->moveToThread(app->thread());
        }
        qRegisterMetaType<SettingKey>();
        qRegisterMetaType<KeyboardFrames>();
        return made;
    }();
    return *center;
}

}  // namespace ui::platform
