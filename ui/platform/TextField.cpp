/*
 * Routes every user change of a QLineEdit through a delegate before it shows. A validator calls
 * allowChange on each proposed text; allowChange compares it with the last accepted text and turns
 * the two whole strings into a range and a replacement with textChangeBetween. event() counts
 * nested user input events in userDepth, so only changes made while one is handled are asked
 * about, and setText raises fromCode to pass unasked. Undo and redo skip the validator and go
 * through guardedHistoryStep instead, which asks after the step and reverses it when refused.
 * Closures given to performAfterEdit run once userDepth falls back to zero.
 */
#include "ui/platform/TextField.h"

#include "ui/platform/FocusRing.h"
#include "ui/platform/NamedColors.h"
#include "ui/platform/NotificationCenter.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QKeySequence>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QValidator>

#include <algorithm>

namespace ui::platform {

// Example: before "abb", after "abbb", cursor 3. suffixLimit is min(1,3)=1 and
// before[2]==after[3], so suffix is 1. prefixLimit is min(3,2)=2 and both match, so prefix is 2.
// The result is location 2, length 0, replacement "b". With cursor 4, suffix is 0, prefix is 3,
// and the result is location 3, length 0, replacement "b".
TextChange textChangeBetween(const QString& before, const QString& after, int cursorInAfter)
{
    const int n = static_cast<int>(after.size());
    const int o = static_cast<int>(before.size());
    cursorInAfter = std::clamp(cursorInAfter, 0, n);
    // The replacement ends at the cursor: the common suffix may not reach left of it.
    int suffix = 0;
    const int suffixLimit = std::min(n - cursorInAfter, o);
    while (suffix < suffixLimit && before[o - 1 - suffix] == after[n - 1 - suffix]) {
        ++suffix;
    }
    int prefix = 0;
    // Taking suffix off both lengths keeps prefix and suffix from overlapping, so length and the
    // replacement's size are never negative.
    const int prefixLimit = std::min(n - suffix, o - suffix);
    while (prefix < prefixLimit && before[prefix] == after[prefix]) {
        ++prefix;
    }
    // Never split a surrogate pair at either end of the range.
    if (prefix > 0 && prefix < o && before[prefix - 1].isHighSurrogate() && before[prefix].isLowSurrogate()) {
        --prefix;
    }
    TextChange change;
    change.location = prefix;
    change.length = o - suffix - prefix;
    change.replacement = after.mid(prefix, n - suffix - prefix);
    return change;
}

// Consulted by the line edit before every change is shown; refuses what the delegate refuses, so
// the line edit takes the change back itself (keeping its undo history whole).
class TextFieldChangeGuard : public QValidator {
public:
    explicit TextFieldChangeGuard(TextField* field) : QValidator(field), field(field) {}

    // Only Acceptable or Invalid is returned, never Intermediate; on Invalid the line edit
    // discards the change itself. input and pos are read, not changed.
    State validate(QString& input, int& pos) const override
    {
        return field->allowChange(input, pos) ? Acceptable : Invalid;
    }

private:
    TextField* field;
};

// An invalid colour means no outline, and paintEvent then draws nothing over the base painting.
QColor TextField::outlineColor() const
{
    if (!hasFrame()) {
        return {};
    }
    if (showsFocusRing(this)) {
        return focusRingColor(palette().color(QPalette::Base));
    }
    const QColor named = namedColor(QStringLiteral("TextFieldBorder"));
    return named.isValid() ? named : palette().color(QPalette::Mid);
}

void TextField::paintEvent(QPaintEvent* event)
{
    QLineEdit::paintEvent(event);
    const QColor outline = outlineColor();
    if (!outline.isValid()) {
        return;
    }
    QPainter p(this);
    if (showsFocusRing(this)) {
        // The keyboard's ring takes the outline's place.
        paintFocusRing(p, QRectF(rect()), 3.0, palette().color(QPalette::Base));
        return;
    }
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(outline, 1.0));
    p.setBrush(Qt::NoBrush);
    // The half-pixel inset centres the 1-pixel pen on whole pixels inside the widget's rectangle.
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 3.0, 3.0);
}

TextField::TextField(QWidget* parent) : QLineEdit(parent)
{
    setValidator(new TextFieldChangeGuard(this));
    // A placeholder is text a person reads: the style's half-transparent one is too faint.
    const QColor placeholder = namedColor(QStringLiteral("SecondaryText"));
    if (placeholder.isValid()) {
        QPalette p = palette();
        p.setColor(QPalette::PlaceholderText, placeholder);
        setPalette(p);
    }
    // textChanged fires for every change, setText's included, so accepted follows whatever the
    // line edit shows.
    connect(this, &QLineEdit::textChanged, this, &TextField::textAccepted);
    // textEdited comes only from user edits, never from setText; guardedHistoryStep posts its own
    // notices, hence the historyStep check.
    connect(this, &QLineEdit::textEdited, this, [this] {
        // The user's edit went through (the clear button included). Undo and redo report
        // themselves once they have been asked about.
        if (historyStep) {
            return;
        }
        if (fieldDelegate != nullptr) {
            fieldDelegate->textFieldDidChange(this);
        }
        NotificationCenter::defaultCenter().post(&NotificationCenter::textFieldTextDidChange, this);
        emit userEdited();
    });
    // Only the delegate's answer is taken here; nothing else follows in this handler.
    connect(this, &QLineEdit::returnPressed, this, [this] {
        if (fieldDelegate != nullptr && fieldDelegate->textFieldShouldReturn(this)) {
            // Done: editing ends as the field gives up the keyboard.
        }
    });
}

TextField::~TextField() = default;

void TextField::textAccepted(const QString& text)
{
    accepted = text;
}

// accepted is read back from the line edit, because it may hold something other than the argument,
// for example when it cuts the text to its maximum length.
void TextField::setText(const QString& text)
{
    fromCode = true;
    QLineEdit::setText(text);
    fromCode = false;
    accepted = QLineEdit::text();
}

void TextField::setSecureTextEntry(bool secure)
{
    setEchoMode(secure ? QLineEdit::Password : QLineEdit::Normal);
}

bool TextField::allowChange(const QString& proposed, int pos)
{
    // Each early return lets the change through unasked: text from code, an undo or redo step, a
    // change outside any user input event, or no change at all.
    if (fromCode || historyStep || userDepth == 0 || proposed == accepted) {
        return true;
    }
    if (fieldDelegate == nullptr) {
        return true;
    }
    const TextChange change = textChangeBetween(accepted, proposed, pos);
    // While asking is set, currentText gives the delegate the text before the change.
    asking = true;
    const bool allowed = fieldDelegate->textFieldShouldChangeCharacters(this, change.location, change.length,
                                                                        change.replacement);
    asking = false;
    return allowed;
}

bool TextField::event(QEvent* e)
{
    switch (e->type()) {
    case QEvent::KeyPress:
    case QEvent::InputMethod:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::Drop:
    case QEvent::ContextMenu:
    case QEvent::Shortcut:
    case QEvent::ShortcutOverride: {
        // userDepth counts nesting, so an event delivered inside another one does not end the
        // user's input early.
        ++userDepth;
        const bool handled = QLineEdit::event(e);
        --userDepth;
        if (userDepth == 0 && !afterEdit.empty()) {
            // The queue is moved out before it runs, so a closure that queues more work adds to a
            // fresh list instead of the one being walked.
            auto pending = std::move(afterEdit);
            afterEdit.clear();
            for (auto& fn : pending) {
                fn();
            }
        }
        return handled;
    }
    default:
        return QLineEdit::event(e);
    }
}

// Suppose before is "ab" and undo gives "a". The delegate is asked about location 1, length 1,
// replacement "". If it refuses, redo puts "ab" back and accepted is read back from the line edit.
void TextField::guardedHistoryStep(bool undoing)
{
    // Undo and redo bypass the line edit's own check: ask afterwards, and step back when refused.
    const QString before = QLineEdit::text();
    historyStep = true;
    undoing ? undo() : redo();
    historyStep = false;
    const QString after = QLineEdit::text();
    if (after == before) {
        return;
    }
    bool allowed = true;
    if (fieldDelegate != nullptr) {
        const TextChange change = textChangeBetween(before, after, cursorPosition());
        // accepted is set to before so that currentText shows the delegate the text before the
        // step.
        accepted = before;
        asking = true;
        allowed = fieldDelegate->textFieldShouldChangeCharacters(this, change.location, change.length,
                                                                 change.replacement);
        asking = false;
    }
    if (!allowed) {
        historyStep = true;
        undoing ? redo() : undo();
        historyStep = false;
        accepted = QLineEdit::text();
        return;
    }
    accepted = after;
    if (fieldDelegate != nullptr) {
        fieldDelegate->textFieldDidChange(this);
    }
    NotificationCenter::defaultCenter().post(&NotificationCenter::textFieldTextDidChange, this);
    emit userEdited();
}

void TextField::keyPressEvent(QKeyEvent* e)
{
    // The event is accepted here so that the line edit never runs its own unchecked undo or redo.
    if (e == QKeySequence::Undo) {
        guardedHistoryStep(true);
        e->accept();
        return;
    }
    if (e == QKeySequence::Redo) {
        guardedHistoryStep(false);
        e->accept();
        return;
    }
    if (isSecureTextEntry() && (e == QKeySequence::Copy || e == QKeySequence::Cut)) {
        e->accept();  // a secret never goes to the clipboard
        return;
    }
    QLineEdit::keyPressEvent(e);
}

void TextField::mouseReleaseEvent(QMouseEvent* e)
{
    QLineEdit::mouseReleaseEvent(e);
    if (isSecureTextEntry()) {
        // Selecting with the mouse must not publish a secret as the X11 selection.
        QClipboard* clipboard = QGuiApplication::clipboard();
        // The selection is cleared only when this application owns it and it holds exactly the
        // field's selected text, so another program's selection stays untouched.
        if (clipboard->supportsSelection() && clipboard->ownsSelection() &&
            clipboard->text(QClipboard::Selection) == selectedText()) {
            clipboard->clear(QClipboard::Selection);
        }
    }
}

void TextField::contextMenuEvent(QContextMenuEvent* e)
{
    QMenu* menu = createStandardContextMenu();
    // Qt 6.4 gives the standard actions no object names; their texts end in their shortcuts.
    const auto isAction = [](const QAction* action, const char* name, QKeySequence::StandardKey key) {
        return action->objectName() == QLatin1String(name) ||
               action->text().endsWith(QLatin1Char('\t') + QKeySequence(key).toString(QKeySequence::NativeText));
    };
    for (QAction* action : menu->actions()) {
        const QString name = isAction(action, "edit-undo", QKeySequence::Undo)   ? QStringLiteral("edit-undo")
                             : isAction(action, "edit-redo", QKeySequence::Redo) ? QStringLiteral("edit-redo")
                             : isAction(action, "edit-copy", QKeySequence::Copy) ? QStringLiteral("edit-copy")
                             : isAction(action, "edit-cut", QKeySequence::Cut)   ? QStringLiteral("edit-cut")
                                                                                 : action->objectName();
        if (name == QLatin1String("edit-undo") || name == QLatin1String("edit-redo")) {
            const bool undoing = name == QLatin1String("edit-undo");
            // Disconnecting cuts the action off from the line edit's own undo and redo; the
            // guarded step takes its place, with userDepth raised.
            action->disconnect();
            connect(action, &QAction::triggered, this, [this, undoing] {
                ++userDepth;
                guardedHistoryStep(undoing);
                --userDepth;
            });
        }
        if (isSecureTextEntry() && (name == QLatin1String("edit-copy") || name == QLatin1String("edit-cut"))) {
            action->setEnabled(false);
        }
    }
    menu->setAttribute(Qt::WA_DeleteOnClose);
    // The menu's actions run later, outside this event: count them as the user's. Connected
    // before the popup, which announces itself as it opens.
    connect(menu, &QMenu::aboutToShow, this, [this] { ++userDepth; });
    // The decrement is queued so that the chosen action, which runs after the menu hides, still
    // counts as the user's; the clamp keeps the depth from going below zero.
    connect(menu, &QMenu::aboutToHide, this, [this] {
        QMetaObject::invokeMethod(this, [this] { userDepth = std::max(0, userDepth - 1); }, Qt::QueuedConnection);
    });
    menu->popup(e->globalPos());
}

void TextField::focusInEvent(QFocusEvent* e)
{
    const Qt::FocusReason reason = e->reason();
    // Getting the focus back after a window switch or a popup, or while already editing, does not
    // begin editing again.
    if (reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason || editing) {
        QLineEdit::focusInEvent(e);
        return;
    }
    if (fieldDelegate != nullptr && !fieldDelegate->textFieldShouldBeginEditing(this)) {
        QLineEdit::focusInEvent(e);
        // The base handler has already taken the focus; the focus is given up on a queued call,
        // outside this focus event.
        QMetaObject::invokeMethod(this, [this] { clearFocus(); }, Qt::QueuedConnection);
        return;
    }
    QLineEdit::focusInEvent(e);
    editing = true;
    if (fieldDelegate != nullptr) {
        fieldDelegate->textFieldDidBeginEditing(this);
    }
}

void TextField::focusOutEvent(QFocusEvent* e)
{
    QLineEdit::focusOutEvent(e);
    const Qt::FocusReason reason = e->reason();
    // No end of editing is reported when the window or a popup takes the focus for a while.
    if (reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason) {
        return;  // the window or a menu took the focus for a while; editing goes on
    }
    if (editing) {
        editing = false;
        if (fieldDelegate != nullptr) {
            fieldDelegate->textFieldDidEndEditing(this);
        }
    }
}

void TextField::performAfterEdit(std::function<void()> fn)
{
    if (userDepth > 0) {
        afterEdit.push_back(std::move(fn));
        // An edit from a context menu ends outside any event of the field: flush then too.
        QPointer<TextField> self(this);
        // The queued flush may find the list already emptied by event(); the empty check makes
        // that harmless, and the QPointer skips it if the field is gone.
        QMetaObject::invokeMethod(
            this,
            [self] {
                if (!self || self->afterEdit.empty()) {
                    return;
                }
                auto pending = std::move(self->afterEdit);
                self->afterEdit.clear();
                for (auto& f : pending) {
                    f();
                }
            },
            Qt::QueuedConnection);
    } else {
        fn();
    }
}

bool TextField::becomeFirstResponder()
{
    setFocus(Qt::OtherFocusReason);
    // The result is true when the field holds the focus or is already editing.
    return hasFocus() || editing;
}

bool TextField::resignFirstResponder()
{
    if (hasFocus()) {
        clearFocus();
    }
    // If clearFocus already ended editing in focusOutEvent, this check keeps the delegate from
    // hearing the end a second time.
    if (editing) {
        editing = false;
        if (fieldDelegate != nullptr) {
            fieldDelegate->textFieldDidEndEditing(this);
        }
    }
    return true;
}

}  // namespace ui::platform
