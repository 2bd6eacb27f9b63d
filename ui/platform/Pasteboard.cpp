#include "ui/platform/Pasteboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

namespace ui::platform {

namespace {

bool ownsMode(const QClipboard* clipboard, QClipboard::Mode mode)
{
    switch (mode) {
    case QClipboard::Clipboard:
        return clipboard->ownsClipboard();
    case QClipboard::Selection:
        return clipboard->ownsSelection();
    case QClipboard::FindBuffer:
        return clipboard->ownsFindBuffer();
    }
    return false;
}

// Whether what the clipboard holds in mode came from this process. A platform without other
// programs (offscreen) owns nothing it can tell of: all it holds is this process's.
bool isOwnCopy(const QClipboard* clipboard, QClipboard::Mode mode)
{
    if (ownsMode(clipboard, mode)) {
        return true;
    }
    const QString platform = QGuiApplication::platformName();
    return platform == QLatin1String("offscreen") || platform == QLatin1String("minimal");
}

void markOnLanding(QClipboard::Mode mode)
{
    // The marked copy lands here too; a platform that dropped the hint on the way would
    // otherwise have it set again without end.
    static bool marking = false;
    if (marking) {
        return;
    }
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (!isOwnCopy(clipboard, mode)) {
        return;  // another program's: never taken over
    }
    const QMimeData* data = clipboard->mimeData(mode);
    if (data == nullptr || !data->hasText() || data->hasFormat(Pasteboard::secretHintFormat())) {
        return;
    }
    // The same entries and the hint.
    auto* marked = new QMimeData;
    for (const QString& format : data->formats()) {
        marked->setData(format, data->data(format));
    }
    Pasteboard::markSecret(marked);
    marking = true;
    clipboard->setMimeData(marked, mode);
    marking = false;
}

}  // namespace

Pasteboard& Pasteboard::general()
{
    static Pasteboard board;
    return board;
}

QString Pasteboard::secretHintFormat()
{
    return QStringLiteral("x-kde-passwordManagerHint");
}

QByteArray Pasteboard::secretHintValue()
{
    return QByteArrayLiteral("secret");
}

void Pasteboard::markSecret(QMimeData* data)
{
    data->setData(secretHintFormat(), secretHintValue());
}

void Pasteboard::hintEveryCopy()
{
    static bool installed = false;
    if (installed) {
        return;
    }
    installed = true;
    QClipboard* clipboard = QGuiApplication::clipboard();
    QObject::connect(clipboard, &QClipboard::changed, clipboard, &markOnLanding);
    // The clipboard goes with the application; a later application watches its own.
    QObject::connect(qGuiApp, &QObject::destroyed, [] { installed = false; });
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
    auto* data = new QMimeData;
    data->setText(text);
    markSecret(data);
    QGuiApplication::clipboard()->setMimeData(data, QClipboard::Clipboard);
}

}  // namespace ui::platform
