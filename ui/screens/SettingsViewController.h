#pragma once
// The settings screen: the application's settings schema drawn by the platform's settings
// screen, writing the keys the main screen reads. Its Done button dismisses it. The openers
// turn "showDoneButton" on; the main screen also sets "neverShowPrivacySettings".

#include "ui/platform/SchemaSettingsViewController.h"

namespace ui::screens {

class SettingsViewController : public platform::SchemaSettingsViewController,
                               public platform::SchemaSettingsViewControllerDelegate {
    Q_OBJECT
public:
    explicit SettingsViewController(QObject* parent = nullptr);

    void settingsViewControllerDidEnd(platform::SchemaSettingsViewController* sender) override;
};

}  // namespace ui::screens
