/*
 * Loads the light and dark colour pairs once from the JSON resource into a static map. Lookups
 * choose one side of a pair, by the given flag or by the current style.
 */
#include "ui/platform/NamedColors.h"

#include "ui/platform/Device.h"

#include <QFile>
#include <QHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtDebug>

#include <utility>

namespace ui::platform {

namespace {

using Pair = std::pair<QColor, QColor>;  // light, dark

// Read once; the table is a compiled-in resource and does not change.
const QHash<QString, Pair>& table()
{
    // The lambda runs once, on the first call; if the file is missing, the map stays empty for the
    // rest of the run, so every lookup gives an invalid colour.
    static const QHash<QString, Pair> colors = [] {
        QHash<QString, Pair> result;
        QFile file(QStringLiteral(":/colors.json"));
        if (!file.open(QIODevice::ReadOnly)) {
            qWarning("NamedColors: no colour table");
            return result;
        }
        const QJsonObject object = QJsonDocument::fromJson(file.readAll()).object();
        for (auto it = object.begin(); it != object.end(); ++it) {
            if (it.key().startsWith(QLatin1Char('_'))) {
                continue;
            }
            // A member that is not an object, or that lacks "light" or "dark", is still inserted,
            // with whatever QColor::fromString makes of the missing value.
            const QJsonObject values = it.value().toObject();
            result.insert(it.key(),
                          {QColor::fromString(values.value(QLatin1String("light")).toString()),
                           QColor::fromString(values.value(QLatin1String("dark")).toString())});
        }
        return result;
    }();
    return colors;
}

}  // namespace

QColor NamedColors::namedColor(const QString& name)
{
    return namedColor(name, Device::isDarkStyle());
}

QColor NamedColors::namedColor(const QString& name, bool dark)
{
    const auto it = table().constFind(name);
    if (it == table().constEnd()) {
        return {};
    }
    // The pair holds the light value first and the dark value second.
    return dark ? it->second : it->first;
}

QStringList NamedColors::names()
{
    return table().keys();
}

QColor modalDimming()
{
    const QColor named = NamedColors::namedColor(QStringLiteral("ModalDimming"));
    // Without a table entry the dimming is black at alpha 102 of 255, in both styles.
    return named.isValid() ? named : QColor(0, 0, 0, 102);
}

}  // namespace ui::platform
