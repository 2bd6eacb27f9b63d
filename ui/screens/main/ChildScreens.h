#pragma once
// The screens the main screen opens, each made by a maker that takes what that screen needs.
// The main screen holds one set; by default it makes the real screens, and tests put stand-ins
// in their place.

#include "ui/screens/filelist/LoadFileViewController.h"
#include "ui/screens/password/PasswordViewController.h"
#include "ui/screens/pages/SettingsViewController.h"

#include <QString>
#include <QStringList>

#include <functional>

namespace ui::platform {
class ViewController;
}

namespace ui::screens {

class TextSession;

struct ChildScreens {
    // The password screen: its delegate, its message ("N", or the current password's strength
    // weight) and the session whose decryption counter it may reset.
    std::function<platform::ViewController*(PasswordViewControllerDelegate* delegate, const QStringList& message,
                                            TextSession* session)>
        passwordScreen;
    // The file list: its delegate and its message ([directory, "E" or "U"]).
    std::function<platform::ViewController*(LoadFileViewControllerDelegate* delegate, const QStringList& message)>
        fileList;
    // The help and about viewer on a page ("help" or "about").
    std::function<platform::ViewController*(const QString& page)> pageViewer;
    // The settings screen with its options (the main screen puts it in a navigation controller).
    std::function<platform::ViewController*(const SettingsViewController::Options& options)> settings;
    // The lock screen for the session's key hash.
    std::function<platform::ViewController*(const QString& keyHash)> lockScreen;
    // The privacy cover.
    std::function<platform::ViewController*()> privacyCover;

    // The program's screens.
    static ChildScreens real();
};

}  // namespace ui::screens
