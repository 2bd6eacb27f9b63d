#include "ui/platform/NamedImages.h"

#include <QFileInfo>

namespace ui::platform {

QString NamedImages::pathOf(const QString& name)
{
    if (name.isEmpty() || name.contains(QLatin1Char('/'))) {
        return {};
    }
    const QString exact = QStringLiteral(":/images/") + name;
    if (QFileInfo(exact).isFile()) {
        return exact;
    }
    const QString png = exact + QStringLiteral(".png");
    return QFileInfo(png).isFile() ? png : QString();
}

QImage NamedImages::namedImage(const QString& name)
{
    const QString path = pathOf(name);
    return path.isEmpty() ? QImage() : QImage(path);
}

QPixmap NamedImages::namedPixmap(const QString& name)
{
    const QString path = pathOf(name);
    return path.isEmpty() ? QPixmap() : QPixmap(path);
}

}  // namespace ui::platform
