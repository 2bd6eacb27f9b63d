#pragma once
// The general pasteboard: the desktop's clipboard (QClipboard's Clipboard mode, never the X11
// PRIMARY selection, which follows the mouse selection and is no place to put a text on purpose).

#include <QString>

namespace ui::platform {

class Pasteboard {
public:
    static Pasteboard& general();

    // The clipboard's text; a null string when it holds no text at all.
    QString string() const;
    bool hasStrings() const;
    void setString(const QString& text);

    // The phone asks for a pasteboard that outlives the application; the desktop's clipboard
    // manager decides that, so this changes nothing.
    void setPersistent(bool) {}

private:
    Pasteboard() = default;
};

}  // namespace ui::platform
