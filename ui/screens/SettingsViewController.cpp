#include "ui/screens/SettingsViewController.h"

namespace ui::screens {

SettingsViewController::SettingsViewController(QObject* parent) : SchemaSettingsViewController(QStringLiteral(":/settings/schema.json"), parent)
{
    setObjectName(QStringLiteral("SettingsViewController"));
    setDelegate(this);
}

void SettingsViewController::settingsViewControllerDidEnd(platform::SchemaSettingsViewController*)
{
    // Presented inside a navigation controller: dismissing goes to it.
    dismiss(true);
}

}  // namespace ui::screens
