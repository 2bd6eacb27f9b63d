#pragma once
// A setting's key as the settings' change notice carries it (NotificationCenter).

#include <QLatin1String>
#include <QString>
#include <QStringView>

#include <utility>

namespace ui::platform {

// The key of one setting in the user defaults, as its change notice carries it.
class SettingKey {
public:
    SettingKey() = default;
    explicit SettingKey(QString name) : text(std::move(name)) {}
    const QString& name() const { return text; }
    // None: every setting may have changed.
    bool isEmpty() const { return text.isEmpty(); }
    friend bool operator==(const SettingKey&, const SettingKey&) = default;
    friend bool operator==(const SettingKey& key, QStringView name) { return key.text == name; }
    friend bool operator==(const SettingKey& key, QLatin1String name) { return key.text == name; }

private:
    QString text;
};

}  // namespace ui::platform
