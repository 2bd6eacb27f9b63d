#pragma once
// The settings screen: the application's settings schema drawn by the platform's settings
// screen, writing the keys the main screen reads. Its Done button dismisses it. The openers
// show the Done button; the main screen also leaves out the privacy entry.

#include "ui/platform/SchemaSettingsViewController.h"

namespace ui::screens {

class SettingsViewController : public platform::SchemaSettingsViewController,
                               public platform::SchemaSettingsViewControllerDelegate {
    Q_OBJECT
public:
    struct Options {
        // The Done button in the navigation bar.
        bool showDoneButton = false;
        // Leaves out the entry that opens the desktop's privacy settings.
        bool neverShowPrivacySettings = false;
    };
    explicit SettingsViewController(Options options, QObject* parent = nullptr);

    void settingsViewControllerDidEnd(platform::SchemaSettingsViewController* sender) override;
};

}  // namespace ui::screens
