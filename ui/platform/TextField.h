#pragma once
// A one-line text field that asks its delegate as a phone's text field does: may editing begin,
// may this change be made (the range of the text it replaces, in UTF-16 units, and the
// replacement), and tells it when editing began and ended and when the user changed the text.
//
// Every change the user makes is asked about before it shows: typing, input-method commits,
// pastes (keys, context menu, the X11 middle button), drops, cuts, deletions, undo and redo. Text
// set from code is never asked about and is not an edit.

#include <QLineEdit>
#include <QPointer>

#include <functional>
#include <vector>

namespace ui::platform {

class TextField;

class TextFieldDelegate {
public:
    virtual ~TextFieldDelegate() = default;
    virtual bool textFieldShouldBeginEditing(TextField*) { return true; }
    virtual void textFieldDidBeginEditing(TextField*) {}
    virtual void textFieldDidEndEditing(TextField*) {}
    // location and length are in UTF-16 units of the text before the change.
    virtual bool textFieldShouldChangeCharacters(TextField*, int /*location*/, int /*length*/,
                                                 const QString& /*replacement*/)
    {
        return true;
    }
    // The user changed the text (never for text set from code).
    virtual void textFieldDidChange(TextField*) {}
    // Return was pressed; true lets the field end editing.
    virtual bool textFieldShouldReturn(TextField*) { return true; }
};

class TextField : public QLineEdit {
    Q_OBJECT
public:
    explicit TextField(QWidget* parent = nullptr);
    ~TextField() override;

    // Not owned; cleared when the delegate object is destroyed, if it is a QObject.
    void setDelegate(TextFieldDelegate* delegate) { fieldDelegate = delegate; }
    TextFieldDelegate* delegate() const { return fieldDelegate; }

    // Sets the text from code: not asked about, not an edit.
    void setText(const QString& text);
    // The text as the delegate should see it: while a change is being asked about, the text
    // before it (the line edit already holds the proposed one then).
    QString currentText() const { return asking ? accepted : text(); }

    // Secure entry: the text shows as bullets and never reaches the clipboard or the X11
    // selection.
    void setSecureTextEntry(bool secure);
    bool isSecureTextEntry() const { return echoMode() != QLineEdit::Normal; }

    bool isEditing() const { return editing; }
    // Runs fn once the user's input event being handled is over (at once outside one): a
    // delegate that refuses a change may write the field's text this way.
    void performAfterEdit(std::function<void()> fn);
    bool becomeFirstResponder();
    bool resignFirstResponder();

    // The frame's outline: the named colour "TextFieldBorder" (at least 3:1 against the
    // screens and cards in either style, which a style's own frame is not on a dark screen), the
    // palette's highlight while the field has the keyboard; none without a frame.
    QColor outlineColor() const;

signals:
    // A user edit took place (after the delegate was told).
    void userEdited();

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    friend class TextFieldChangeGuard;
    // Asks the delegate about the change from the last accepted text to proposed; pos is the
    // cursor in proposed after the change.
    bool allowChange(const QString& proposed, int pos);
    void guardedHistoryStep(bool undoing);
    void textAccepted(const QString& text);

    TextFieldDelegate* fieldDelegate = nullptr;
    QString accepted;       // the text as it stood after the last change that was let through
    int userDepth = 0;      // inside the handling of a user's input event
    bool fromCode = false;  // inside setText
    bool historyStep = false;
    bool editing = false;
    bool asking = false;
    std::vector<std::function<void()>> afterEdit;
};

// The change that turns before into after, given the cursor position in after: the range of
// before it replaces (location, length, UTF-16 units) and the replacement. With repeated
// characters several ranges give the same texts; the cursor picks the one the user made.
struct TextChange {
    int location = 0;
    int length = 0;
    QString replacement;
};
TextChange textChangeBetween(const QString& before, const QString& after, int cursorInAfter);

}  // namespace ui::platform
