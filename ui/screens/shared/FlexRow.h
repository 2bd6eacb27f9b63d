#pragma once
// A row of controls that keeps every title readable. Each control gets at least the width its
// title needs at the smallest size it may shrink to; what is left brings every control towards
// the width it would like, in proportion to what it lacks, and only the rest goes to the
// stretching ones by their stretch, so the longest title gets the room it needs before the
// others grow. (The titles of a row share one size, which is largest this way.) When even the needs do not fit
// on one line, the row breaks into two: the controls marked for the second line go below, in
// their order. Above a maximum width the row keeps that width, centred, as on a phone.

#include <QLayout>
#include <QList>

namespace ui::screens {

// Makes a control of a row keep its place while it is hidden: the row is laid out as if it
// showed, so that its showing or hiding moves nothing else.
void keepPlaceWhenHidden(QWidget* widget);

class FlexRow : public QLayout {
    Q_OBJECT
public:
    explicit FlexRow(QWidget* parent = nullptr);
    ~FlexRow() override;

    // A control, with its share of the spare width (0: none beyond what it would like) and the
    // line it takes when the row breaks (0 first, 1 second).
    void addWidget(QWidget* widget, int stretch = 0, int wrappedLine = 0);
    // Spare room, on the given line when the row breaks.
    void addStretch(int stretch = 1, int wrappedLine = 0);
    // The height of a line (the controls are as high as the line).
    void setLineHeight(int height);
    int lineHeight() const { return rowHeight; }
    // The widest the row becomes; wider rooms centre it (0: no limit).
    void setMaximumRowWidth(int width);
    int maximumRowWidth() const { return widest; }

    // Whether the row is broken into two lines at this width.
    bool wrapsAt(int width) const;
    // The least width a control needs to show its title at its smallest size.
    static int neededWidth(QWidget* widget);

    // QLayout
    void addItem(QLayoutItem* item) override;
    int count() const override;
    QLayoutItem* itemAt(int index) const override;
    QLayoutItem* takeAt(int index) override;
    QSize sizeHint() const override;
    QSize minimumSize() const override;
    void setGeometry(const QRect& rect) override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    Qt::Orientations expandingDirections() const override { return Qt::Horizontal; }

private:
    struct Entry {
        QLayoutItem* item;
        int stretch;
        int line;
    };
    // The entries shown (hidden controls take no room, but for those that retain their size
    // when hidden: the row is laid out as if they showed).
    QList<const Entry*> shownOn(int line, bool wrapped) const;
    // Widths of the entries across width.
    QList<int> share(const QList<const Entry*>& entries, int width) const;
    int needs(const QList<const Entry*>& entries) const;
    int gaps(const QList<const Entry*>& entries) const;
    int rowWidth(int width) const;

    QList<Entry> entries;
    int rowHeight = 40;
    int widest = 0;
};

}  // namespace ui::screens
