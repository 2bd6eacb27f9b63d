#pragma once
// The dimming behind a dialog: a clear view, invisible when made, holding a black overlay at 70 %
// that fills it; both follow their parent's size.

#include "ui/platform/View.h"

namespace ui::dialogs {

class OvercardOverlayView : public platform::View {
    Q_OBJECT
public:
    explicit OvercardOverlayView(QWidget* parent = nullptr);

    QColor color() const;
    void setColor(const QColor& color);
    double opacity() const;
    void setOpacity(double value);

    platform::View* overlay() const { return overlayView; }

private:
    platform::View* overlayView;
};

}  // namespace ui::dialogs
