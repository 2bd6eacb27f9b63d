#include "ui/platform/Pasteboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

namespace ui::platform {

Pasteboard& Pasteboard::general()
{
    static Pasteboard board;
    return board;
}

bool Pasteboard::hasStrings() const
{
    const QMimeData* data = QGuiApplication::clipboard()->mimeData(QClipboard::Clipboard);
    return data != nullptr && data->hasText();
}

QString Pasteboard::string() const
{
    if (!hasStrings()) {
        return {};
    }
    return QGuiApplication::clipboard()->text(QClipboard::Clipboard);
}

void Pasteboard::setString(const QString& text)
{
    QGuiApplication::clipboard()->setText(text, QClipboard::Clipboard);
}

}  // namespace ui::platform
