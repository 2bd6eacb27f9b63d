#pragma once
// The main screen's two texts as its flows see them: the areas, the checks before a step and the
// colour and counters that follow the texts. The screen implements it.

#include "ui/screens/main/TextAreaPanel.h"

#include <QString>

namespace ui::screens {

class MainScreenTexts {
public:
    // The two texts as typed (exactly).
    virtual QString plainText() const = 0;
    virtual QString encryptedText() const = 0;
    // The panels of the plain and the encrypted text.
    virtual TextAreaPanel* plainArea() const = 0;
    virtual TextAreaPanel* encryptedArea() const = 0;
    // Whether a text is there to work on; when not, says so and blinks its area.
    virtual bool checkUnencryptedField() = 0;
    virtual bool checkEncryptedField() = 0;
    // The counters and the encrypted text's colour follow the texts.
    virtual void checkStateChange() = 0;
    virtual void setEncTextColorBlackOrBlue() = 0;
    // The encrypted text no longer belongs to a plain text that is there (it shows red): a copy
    // or a save asks first.
    virtual bool encryptedTextOutdated() = 0;

protected:
    ~MainScreenTexts() = default;
};

}  // namespace ui::screens
