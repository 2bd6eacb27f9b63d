/*
 * Maps a numeric notice type to one of the common toast helpers, shown for the given seconds or
 * three by default; types 2 and 3 share the information toast.
 */
#include "ui/screens/ScreenToasts.h"

#include "ui/dialogs/CommonHelpers.h"

namespace ui::screens {

void showScreenToast(QWidget*, const QString& text, int type, std::optional<float> seconds)
{
    const double duration = seconds.value_or(3.0f);
    switch (type) {
    case 1:
        dialogs::CommonHelpers::showErrorToast(text, duration);
        break;
    case 2:
    case 3:
        dialogs::CommonHelpers::showInfoToast(text, duration);
        break;
    default:
        dialogs::CommonHelpers::showOKToast(text, duration);
        break;
    }
}

}  // namespace ui::screens
