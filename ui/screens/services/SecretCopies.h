#pragma once
// Working copies of a plain text or a password, made on the way to the engine or to a check:
// wiped before their memory goes back to the heap. Only the text area or the field keeps the
// text; a copy still shared with it (Qt's implicit sharing) is let go unwiped, as it is not a
// copy.

#include "encengine/foundation/Types.h"

#include <QString>

#include <string>

namespace ui::screens {

// Wipes text where it is its own copy, and empties it.
inline void wipeCopy(QString& text)
{
    if (!text.isEmpty() && text.isDetached()) {
        encengine::secureWipe(text.data(), static_cast<std::size_t>(text.size()) * sizeof(QChar));
    }
    text = QString();
}

// A text in the engine's form (its UTF-16 units, as they are) for one call, wiped when it goes:
//   comparator.checkChange(EngineText(plainText()), ...);
// A text handed over as a temporary of its own (a text area's text() is made afresh) is wiped
// at once too.
class EngineText {
public:
    explicit EngineText(QString text) : units(text.toStdU16String()) { wipeCopy(text); }
    ~EngineText() { encengine::secureWipe(units); }
    EngineText(const EngineText&) = delete;
    EngineText& operator=(const EngineText&) = delete;

    operator const std::u16string&() const { return units; }
    const std::u16string& get() const { return units; }

private:
    std::u16string units;
};

}  // namespace ui::screens
