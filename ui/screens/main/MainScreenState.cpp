#include "ui/screens/main/MainScreenState.h"

namespace ui::screens {

MainScreenState::EditAnswer MainScreenState::encryptedEditWished()
{
    if (v.encryptedEditConfirmed) {
        return EditAnswer::Begin;
    }
    if (v.editAlertShowing) {
        return EditAnswer::Refuse;
    }
    v.editAlertShowing = true;
    return EditAnswer::Ask;
}

void MainScreenState::editAlertAnswered(bool yes)
{
    if (yes) {
        v.encryptedEditConfirmed = true;
    }
    v.editAlertShowing = false;
}

void MainScreenState::keyboardRose(double offset)
{
    // Below 100 it is no keyboard that covers the texts: the usual height is taken.
    v.keyboardOffset = offset - 18 < 100 ? 216.0 : offset - 18;
}

std::optional<double> MainScreenState::screenMoveWished(double amount, bool keyboardShown)
{
    // A desktop keyboard does not cover the window: the screen moves only for an on-screen one,
    // and back from where it moved up.
    if (!keyboardShown && (!v.screenShift || *v.screenShift < 0)) {
        return std::nullopt;
    }
    const double by = v.screenShift ? -*v.screenShift : amount;
    v.screenShift = v.screenShift ? std::nullopt : std::optional<double>(by);
    return by;
}

}  // namespace ui::screens
