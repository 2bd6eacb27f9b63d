#pragma once
// The general pasteboard: the desktop's clipboard (QClipboard's Clipboard mode, never the X11
// PRIMARY selection, which follows the mouse selection and is no place to put a text on purpose).
//
// Every text this program puts on the clipboard or the selection carries the password managers'
// hint, the entry "x-kde-passwordManagerHint" = "secret" beside the text: a desktop clipboard
// manager (Klipper, GNOME's and others') reads it and keeps no history of the text, on disk or in
// its menu. The text stays an ordinary text/plain for every program that pastes it. The copy
// buttons mark theirs (setString), the text areas theirs (TextView); whatever else copies (a text
// field's Ctrl+C and context menu, the help page) is marked as its copy lands, by the watch that
// hintEveryCopy installs.

#include <QString>

class QMimeData;

namespace ui::platform {

class Pasteboard {
public:
    static Pasteboard& general();

    // The MIME entry and its value.
    static QString secretHintFormat();
    static QByteArray secretHintValue();
    // Adds the hint to data.
    static void markSecret(QMimeData* data);
    // From now on, a copy of this program's that lacks the hint gets it as it lands (once per
    // process; the screen installs it).
    static void hintEveryCopy();

    // The clipboard's text; a null string when it holds no text at all.
    QString string() const;
    bool hasStrings() const;
    // Puts text on the clipboard, with the hint.
    void setString(const QString& text);

    // The phone asks for a pasteboard that outlives the application; the desktop's clipboard
    // manager decides that, so this changes nothing.
    void setPersistent(bool) {}

private:
    Pasteboard() = default;
};

}  // namespace ui::platform
