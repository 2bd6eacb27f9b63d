#pragma once
// What an action sheet tells the one who watches it. Every operation is optional: the defaults do
// nothing.

#include "ui/screens/sheet/KvActionSheetSection.h"

namespace ui::screens {

class KvActionSheet;

class KvActionSheetDelegate {
public:
    virtual ~KvActionSheetDelegate() = default;

    virtual void actionSheetWillPresent(KvActionSheet*) {}
    virtual void actionSheetDidPresent(KvActionSheet*) {}
    virtual void actionSheetWillDismiss(KvActionSheet*) {}
    virtual void actionSheetDidDismiss(KvActionSheet*) {}
    // A button was pressed (after the sheet's own buttonPressedBlock).
    virtual void actionSheet(KvActionSheet*, IndexPath) {}
};

}  // namespace ui::screens
