#pragma once
// Images by name from the application's images, :/images/<name> (resources/images/). A name
// may leave out its ".png": "OK" and "OK.png" are the same image.

#include <QImage>
#include <QPixmap>
#include <QString>

namespace ui::platform {

class NamedImages {
public:
    // The resource path of name; empty when there is no such image.
    static QString pathOf(const QString& name);
    // The image; a null image when missing. Any thread.
    static QImage namedImage(const QString& name);
    // The same as a pixmap (main thread only); a null pixmap when missing.
    static QPixmap namedPixmap(const QString& name);
};

// NamedImages::namedImage and NamedImages::namedPixmap.
inline QImage namedImage(const QString& name)
{
    return NamedImages::namedImage(name);
}
inline QPixmap namedPixmap(const QString& name)
{
    return NamedImages::namedPixmap(name);
}

}  // namespace ui::platform
