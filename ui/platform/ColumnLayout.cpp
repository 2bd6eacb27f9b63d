/*
 * Shrinks each rectangle by columnInset on both sides, then lets QVBoxLayout lay out inside it.
 */
#include "ui/platform/ColumnLayout.h"

#include "ui/platform/Column.h"

namespace ui::platform {

void ColumnLayout::setGeometry(const QRect& rect)
{
    const int inset = columnInset(rect.width());
    QVBoxLayout::setGeometry(rect.adjusted(inset, 0, -inset, 0));
}

}  // namespace ui::platform
