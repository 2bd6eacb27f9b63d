/*
 * Holds one function-local static slot, created on first call and shared by every caller.
 */
#include "ui/screens/shared/CurrentAlertView.h"

namespace ui::screens {

QPointer<platform::Alert>& currentAlertView()
{
    static QPointer<platform::Alert> slot;
    return slot;
}

}  // namespace ui::screens
