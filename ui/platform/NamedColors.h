#pragma once
// Colours by name from the application's colour table, :/colors.json (resources/colors.json):
// an object whose members are {"light": "#RRGGBB", "dark": "#RRGGBB"} ("#AARRGGBB" for
// translucent colours); members whose names start with "_" are notes, not colours.

#include <QColor>
#include <QString>
#include <QStringList>

namespace ui::platform {

class NamedColors {
public:
    // The colour for the current style (Device::isDarkStyle); an invalid QColor when the table
    // has no such name, so that callers leave the colour unset.
    static QColor namedColor(const QString& name);
    // The light or the dark value.
    static QColor namedColor(const QString& name, bool dark);
    // Every name in the table.
    static QStringList names();
};

// NamedColors::namedColor.
inline QColor namedColor(const QString& name)
{
    return NamedColors::namedColor(name);
}

// The dimming laid over the screen behind a modal surface (an alert, a sheet), for the current
// style: a dark screen changes little under a light dimming, so its dimming is heavier, enough to
// take what it covers down to under 3:1.
QColor modalDimming();

}  // namespace ui::platform
