#include "ui/platform/UserDefaults.h"

#include "ui/platform/LocalFiles.h"
#include "ui/platform/NotificationCenter.h"
#include "ui/platform/Paths.h"

#include <QSettings>

#include <limits>

namespace ui::platform {

namespace {

// What a link in the settings' place may lead to and be copied: far more than the settings take.
constexpr qint64 maxSettingsBytes = qint64(1) << 20;

bool isBlank(QChar c)
{
    return c == u'\t' || c.category() == QChar::Separator_Space;
}

// Position after the leading blanks and an optional sign; negative tells which sign it was.
qsizetype skipBlanksAndSign(QStringView text, bool& negative)
{
    qsizetype i = 0;
    while (i < text.size() && isBlank(text[i])) {
        ++i;
    }
    negative = false;
    if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) {
        negative = text[i] == u'-';
        ++i;
    }
    return i;
}

bool isNumberOrBoolean(const QVariant& value)
{
    switch (value.metaType().id()) {
        case QMetaType::Bool:
        case QMetaType::Short:
        case QMetaType::UShort:
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::Long:
        case QMetaType::ULong:
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
        case QMetaType::Float:
        case QMetaType::Double:
            return true;
        default:
            return false;
    }
}

// Numbers and booleans become text (shortest round-trip form for floating point), so that what is
// read back does not depend on whether QSettings has re-read the file since.
QVariant storedForm(const QVariant& value)
{
    if (value.metaType().id() == QMetaType::Bool) {
        return value.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    }
    if (isNumberOrBoolean(value)) {
        return value.toString();
    }
    return value;
}

}  // namespace

UserDefaults::UserDefaults(QString iniPath) : path(std::move(iniPath)) {}

UserDefaults& UserDefaults::standard()
{
    static UserDefaults* shared = new UserDefaults(Paths::settingsFile());  // lives to the end
    shared->follow(Paths::settingsFile());
    return *shared;
}

void UserDefaults::follow(const QString& iniPath)
{
    std::lock_guard guard(lock);
    path = iniPath;
}

QString UserDefaults::fileName() const
{
    std::lock_guard guard(lock);
    return path;
}

// A QSettings object per call: it re-reads the file when another process changed it, and Qt
// shares the parsed file between such objects, so this costs a stat of the file.
QVariant UserDefaults::objectForKey(const QString& key) const
{
    if (key.isEmpty()) {
        return {};
    }
    std::lock_guard guard(lock);
    // A write the file did not take stands in for what the file holds.
    const auto held = unsaved.constFind(path);
    if (held != unsaved.cend()) {
        const auto value = held->constFind(key);
        if (value != held->cend()) {
            return *value;
        }
    }
    QSettings settings(path, QSettings::IniFormat);
    return settings.value(key);
}

QString UserDefaults::stringForKey(const QString& key) const
{
    const QVariant value = objectForKey(key);
    if (value.metaType().id() == QMetaType::QString) {
        return value.toString();
    }
    if (isNumberOrBoolean(value)) {
        return storedForm(value).toString();
    }
    return {};
}

qint64 UserDefaults::integerForKey(const QString& key) const
{
    return integerFromText(stringForKey(key));
}

bool UserDefaults::boolForKey(const QString& key) const
{
    return boolFromText(stringForKey(key));
}

void UserDefaults::setObject(const QString& key, const QVariant& value)
{
    write(key, storedForm(value));
}

void UserDefaults::setInteger(const QString& key, qint64 value)
{
    write(key, QString::number(value));
}

void UserDefaults::setBool(const QString& key, bool value)
{
    write(key, storedForm(value));
}

void UserDefaults::setString(const QString& key, const QString& value)
{
    write(key, value);
}

void UserDefaults::removeObject(const QString& key)
{
    write(key, QVariant());
}

void UserDefaults::write(const QString& key, const QVariant& value)
{
    // QSettings::remove("") would remove every key.
    if (key.isEmpty()) {
        return;
    }
    QString failedFile;
    {
        std::lock_guard guard(lock);
        unsaved[path].insert(key, value);
        if (writeUnsaved()) {
            failing.remove(path);
        } else if (!failing.contains(path)) {
            failing.insert(path);
            failedFile = path;
        }
    }
    // Outside the lock: observers read the defaults. The value is in force either way.
    NotificationCenter& center = NotificationCenter::defaultCenter();
    center.post(&NotificationCenter::userDefaultsDidChange, this, SettingKey(key));
    if (!failedFile.isEmpty()) {
        center.post(&NotificationCenter::userDefaultsWriteDidFail, this, SettingKey(key), failedFile);
    }
}

bool UserDefaults::writeUnsaved()
{
    const auto held = unsaved.find(path);
    if (held == unsaved.end()) {
        return true;
    }
    // QSettings writes through a link, and stages its file beside where the link leads: a link
    // in the settings' place becomes a file of its own first.
    LocalFiles::replaceLinkWithCopy(path, maxSettingsBytes);
    QSettings settings(path, QSettings::IniFormat);
    for (auto it = held->cbegin(); it != held->cend(); ++it) {
        if (it->isValid()) {
            settings.setValue(it.key(), *it);
        } else {
            settings.remove(it.key());
        }
    }
    settings.sync();
    if (settings.status() != QSettings::NoError) {
        return false;
    }
    unsaved.erase(held);
    return true;
}

bool UserDefaults::synchronize()
{
    std::lock_guard guard(lock);
    if (!writeUnsaved()) {
        return false;
    }
    QSettings settings(path, QSettings::IniFormat);
    settings.sync();
    return settings.status() == QSettings::NoError;
}

qint64 UserDefaults::integerFromText(QStringView text)
{
    bool negative = false;
    qsizetype i = skipBlanksAndSign(text, negative);
    constexpr qint64 maximum = std::numeric_limits<qint64>::max();
    constexpr qint64 minimum = std::numeric_limits<qint64>::min();
    // Accumulated as a negative number, whose range reaches the minimum.
    qint64 value = 0;
    for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i) {
        const int digit = text[i].unicode() - u'0';
        if (value < (minimum + digit) / 10) {
            return negative ? minimum : maximum;
        }
        value = value * 10 - digit;
    }
    if (negative) {
        return value;
    }
    return value == minimum ? maximum : -value;
}

bool UserDefaults::boolFromText(QStringView text)
{
    bool negative = false;
    qsizetype i = skipBlanksAndSign(text, negative);
    while (i < text.size() && text[i] == u'0') {
        ++i;
    }
    if (i == text.size()) {
        return false;
    }
    const QChar c = text[i];
    return c == u'Y' || c == u'y' || c == u'T' || c == u't' || (c >= u'1' && c <= u'9');
}

}  // namespace ui::platform
