/*
 * Keeps the layout's minimum width but asks for zero minimum height.
 */
#include "ui/platform/ScrollContent.h"

namespace ui::platform {

QSize ScrollContent::minimumSizeHint() const
{
    QSize size = QWidget::minimumSizeHint();
    size.setHeight(0);
    return size;
}

}  // namespace ui::platform
