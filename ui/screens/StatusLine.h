#pragma once
// The main screen's status line: one line of text, whatever it holds. A text wider than the line
// is cut at the end with "…", afresh at every width; line breaks and other control characters
// (a file name may hold them) are drawn as spaces. text() stays the text as set.

#include <QLabel>

namespace ui::screens {

class StatusLine : public QLabel {
    Q_OBJECT
public:
    explicit StatusLine(QWidget* parent = nullptr);

    // The text as drawn at the current width.
    QString shownText() const;
    // The text on one line, before any cut.
    static QString oneLine(const QString& text);

    // A long text never widens the window: the line takes the width it is given.
    QSize minimumSizeHint() const override;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
};

}  // namespace ui::screens
