/*
 * A settings screen built from the settings schema resource. It is its own delegate, so the end of
 * editing dismisses it, and its options choose whether a Done button shows and whether the privacy
 * settings are never shown.
 */
#include "ui/screens/pages/SettingsViewController.h"

namespace ui::screens {

SettingsViewController::SettingsViewController(Options options, QObject* parent)
    : SchemaSettingsViewController(QStringLiteral(":/settings/schema.json"), parent)
{
    setObjectName(QStringLiteral("SettingsViewController"));
    setDelegate(this);
    setShowDoneButton(options.showDoneButton);
    setNeverShowPrivacySettings(options.neverShowPrivacySettings);
}

void SettingsViewController::settingsViewControllerDidEnd(platform::SchemaSettingsViewController*)
{
    // Presented inside a navigation controller: dismissing goes to it.
    dismiss(true);
}

}  // namespace ui::screens
