#pragma once
// A label whose text keeps a distance from its edges: drawn inside the bounds shrunk by the four
// insets, its natural size grown by them. The insets are the label's contents margins, so every
// QLabel behaviour (alignment, word wrap, height for width) honours them.

#include <QLabel>

namespace ui::dialogs {

class CustomPaddedLabel : public QLabel {
    Q_OBJECT
    Q_PROPERTY(double topInset READ topInset WRITE setTopInset)
    Q_PROPERTY(double bottomInset READ bottomInset WRITE setBottomInset)
    Q_PROPERTY(double leftInset READ leftInset WRITE setLeftInset)
    Q_PROPERTY(double rightInset READ rightInset WRITE setRightInset)
public:
    explicit CustomPaddedLabel(QWidget* parent = nullptr);
    explicit CustomPaddedLabel(const QRect& frame, QWidget* parent = nullptr);

    double topInset() const { return top; }
    void setTopInset(double value);
    double bottomInset() const { return bottom; }
    void setBottomInset(double value);
    double leftInset() const { return left; }
    void setLeftInset(double value);
    double rightInset() const { return right; }
    void setRightInset(double value);

    // Where the text is drawn: the bounds without the insets.
    QRect textDrawingRect() const { return contentsRect(); }

private:
    void applyInsets();

    double top = 0;
    double bottom = 0;
    double left = 0;
    double right = 0;
};

}  // namespace ui::dialogs
