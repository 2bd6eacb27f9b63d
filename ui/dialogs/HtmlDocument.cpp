#include "ui/dialogs/HtmlDocument.h"

#include <QImage>
#include <QRegularExpression>
#include <QTextBlock>
#include <QTextCursor>
#include <QVariant>

namespace ui::dialogs {

QVariant HtmlDocument::loadResource(int type, const QUrl&)
{
    // Messages carry outside text (file names, engine messages): nothing is fetched. An image
    // gets a blank stand-in, since given nothing Qt's image handler would read the named file
    // from disk itself.
    if (type == QTextDocument::ImageResource) {
        static const QImage blank = [] {
            QImage image(1, 1, QImage::Format_ARGB32);
            image.fill(Qt::transparent);
            return image;
        }();
        return blank;
    }
    return {};
}

void HtmlDocument::recolour(const QColor& color)
{
    QTextCursor cursor(this);
    cursor.select(QTextCursor::Document);
    QTextCharFormat format;
    format.setForeground(color);
    cursor.mergeCharFormat(format);
}

QString withLegacyFontSizes(const QString& html)
{
    // size = "<sign><digits>.<digits>" in single, double or no quotes, inside a font tag.
    static const QRegularExpression fontTag(QStringLiteral("<font\\b[^>]*>"),
                                            QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression sizeAttribute(
        QStringLiteral("(\\bsize\\s*=\\s*)(['\"]?)\\s*([+-]?\\d+)\\.\\d*\\s*\\2"),
        QRegularExpression::CaseInsensitiveOption);
    QString out;
    out.reserve(html.size());
    qsizetype last = 0;
    auto it = fontTag.globalMatch(html);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        out += html.mid(last, m.capturedStart() - last);
        QString tag = m.captured();
        tag.replace(sizeAttribute, QStringLiteral("\\1\\2\\3\\2"));
        out += tag;
        last = m.capturedEnd();
    }
    out += html.mid(last);
    return out;
}

std::unique_ptr<HtmlDocument> htmlAttributedString(const QString& html)
{
    auto document = std::make_unique<HtmlDocument>();
    document->setHtml(withLegacyFontSizes(html));
    return document;
}

}  // namespace ui::dialogs
