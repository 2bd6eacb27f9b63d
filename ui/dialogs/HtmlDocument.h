#pragma once
// A dialog message written in HTML, read into a text document that loads no resources (an <img>
// naming a local file shows nothing), with the sizes of <font size='4.5'> read as HTML's legacy
// rule reads them (the digits before the dot).

#include <QTextDocument>

#include <memory>

namespace ui::dialogs {

class HtmlDocument : public QTextDocument {
    Q_OBJECT
public:
    explicit HtmlDocument(QObject* parent = nullptr) : QTextDocument(parent) {}

    // Every character's colour becomes color (inline colours included).
    void recolour(const QColor& color);

protected:
    QVariant loadResource(int type, const QUrl& name) override;
};

// The HTML text as a styled document; none when it cannot be read (the console gets "error:").
std::unique_ptr<HtmlDocument> htmlAttributedString(const QString& html);

// <font size="4.5">: HTML's legacy rule takes the leading digits of a size (with its sign).
QString withLegacyFontSizes(const QString& html);

}  // namespace ui::dialogs
