#pragma once
// A centred, word-wrapped label whose lines are as even as the text's breaks allow (see
// balancedLines): a sentence on two lines never leaves its last word alone below the rest, and
// Chinese, Japanese and Korean break between words, not inside them. text() stays the text as
// given; lines() are the lines drawn at the label's width.

#include <QLabel>
#include <QStringList>

namespace ui::platform {

class BalancedLabel : public QLabel {
    Q_OBJECT
public:
    explicit BalancedLabel(const QString& text = {}, QWidget* parent = nullptr);

    QStringList lines() const { return linesAt(contentsRect().width()); }
    QStringList linesAt(int width) const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
};

}  // namespace ui::platform
