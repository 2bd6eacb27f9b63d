#pragma once
// The masked password field of the password and lock screens: an ordinary text field holding the
// password, under a cover label that shows one bullet per character, the last typed character for
// one second, and a blinking bar cursor while the field is being edited. Masking can be switched
// off (the cover goes and the field shows its text), and the field can report every edit to a
// delegate.
//
// Every field listens to the text-did-change notice of every text field in the process, not only
// its own: its cover's visibility and its delegate follow edits made anywhere, and a disabled field
// repaints its bullets after each of them. While masked, the inner field echoes as a password, so
// the secret never reaches the clipboard or the X11 selection.
//
// Lengths are counted in UTF-16 units, one bullet each; a character outside the Basic Multilingual
// Plane is shown whole while it is the last typed one and then becomes two bullets.
//
// A password holds at most maxLength units. A change that would make it longer (a paste, a
// drop, an input method's text, a key at the bound) is refused whole and passwordTooLong() says
// so: the field never cuts a password, so the session is always made from the one the person
// gave.

#include "ui/platform/NotificationCenter.h"
#include "ui/platform/TextField.h"
#include "ui/platform/View.h"

#include <QLabel>
#include <QPointer>
#include <QRect>

namespace ui::platform {
class Timer;
}

namespace ui::screens {

class QmSecureTextField;

class QmSecureTextFieldDelegate {
public:
    virtual ~QmSecureTextFieldDelegate() = default;
    // The field's text after an edit (the sending field and its current text).
    virtual void addItemMessageFromTextField(QmSecureTextField* field, const QString& text) = 0;
};

class QmSecureTextField : public platform::View, public platform::TextFieldDelegate {
    Q_OBJECT
public:
    static constexpr QChar bullet = QChar(0x2022);
    static constexpr QChar cursor = QLatin1Char('|');
    // The longest password, in UTF-16 units: far beyond any password a person types or a
    // manager makes, and still a field that takes a paste or a key in about 100 ms on a busy
    // machine; the line edit's own cost grows with the length (bench/ui/passwords.cpp).
    static constexpr qsizetype maxLength = 100000;
    // What a screen shows when a change was refused for the bound: the bound in the language's
    // digits.
    static QString tooLongMessage();

    // A field at frame (x, y, w, h) in parent: the inner field fills it, the cover lies at
    // (6, 4, w - 30, h - 8) and starts hidden.
    explicit QmSecureTextField(const QRect& frame, QWidget* parent = nullptr);
    ~QmSecureTextField() override;

    // A weak reference: a delegate that is a QObject is forgotten when it is destroyed.
    void setDelegate(QmSecureTextFieldDelegate* delegate);
    QmSecureTextFieldDelegate* delegate() const;

    QString getText() const;
    // Sets the inner field's text (not an edit); while masked the cover shows one bullet per
    // character, without a cursor. The cover's visibility does not change.
    void setText(const QString& text);
    void setPlaceHolder(const QString& text);
    // Masking on: the cover shows exactly when there is text; off: the cover hides.
    void setSecure(bool secure);
    bool isSecure() const { return secure; }
    // The inner field's enabled flag (these hide QWidget's own, which would disable the whole
    // field without repainting it). Painted "TextFieldsBackground" when enabled,
    // "TextFieldsBackgroundDisabled" when not.
    bool isEnabled() const;
    void setEnabled(bool enabled);
    bool becomeFirstResponder();
    bool resignFirstResponder();
    // Edits are reported to the delegate from now on.
    void enableBackwardMessage();
    // Drops every undo and redo step of the inner field; the text stays.
    void dropUndoHistory();

    // The text-did-change notice of any text field.
    void textFieldDidChange(const QObject* field);
    // The cover after an own edit: bullets, the last character and the cursor; restarts hideTimer.
    // The argument is ignored: the inner field's text is read.
    void hideExceptLastCharacter(const QString& text);
    // hideTimer: the last typed character becomes a bullet.
    void hideLastCharacter();
    // blinkTimer: the cursor alternates between "|" and " ".
    void blinkCursor();
    // count bullets; the empty text for 0 or less.
    static QString getSubstituteString(qsizetype count);

    // --- the inner field's delegate -------------------------------------------------------------
    using platform::TextFieldDelegate::textFieldDidChange;
    void textFieldDidBeginEditing(platform::TextField* field) override;
    void textFieldDidEndEditing(platform::TextField* field) override;
    bool textFieldShouldChangeCharacters(platform::TextField* field, int location, int length,
                                         const QString& replacement) override;

    platform::TextField* const textField;
    QLabel* const hideLabel;
    QPointer<platform::Timer> hideTimer;
    QPointer<platform::Timer> blinkTimer;

signals:
    // A change was refused: the password would have been longer than maxLength.
    void passwordTooLong();

private:
    void paintBackground(const QColor& color);
    void setCover(const QString& text);
    void fitCover();

    QmSecureTextFieldDelegate* fieldDelegate = nullptr;
    QPointer<QObject> delegateObject;  // the delegate, when it is a QObject
    bool delegateIsObject = false;
    bool secure = true;
    bool backwardMessage = false;
    bool cursorPhase = true;  // the next blink writes a blank
};

}  // namespace ui::screens
