#pragma once
// Images by name from the application's images, :/images/<name> (resources/images/). A name
// may leave out its ".png": "OK" and "OK.png" are the same image.
//
// An image may have a dark variant for the dark style, "<stem>-dark.png" beside "<stem>.png",
// and a variant of twice the size for screens of two device pixels per point, "<stem>@2x.png"
// (and "<stem>-dark@2x.png"). Callers name the plain image; the variants are found here.

#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <QString>

namespace ui::platform {

class NamedImages {
public:
    // The resource path of name (of its dark variant when dark and there is one); empty when
    // there is no such image.
    static QString pathOf(const QString& name, bool dark = false);
    // The image for the current style (Device::isDarkStyle; on other threads than the GUI
    // thread always the light one); a null image when missing. Any thread.
    static QImage namedImage(const QString& name);
    // The light or the dark variant.
    static QImage namedImage(const QString& name, bool dark);
    // The same as a pixmap (main thread only), for the current style; a null pixmap when missing.
    static QPixmap namedPixmap(const QString& name);
    // An icon of the image and its "@2x" variant (light or dark); a null icon when missing.
    static QIcon namedIcon(const QString& name, bool dark);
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
