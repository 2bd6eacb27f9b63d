#include "ui/platform/TextView.h"

#include "ui/platform/Pasteboard.h"

#include <QApplication>
#include <QClipboard>

#include <algorithm>
#include <QFocusEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <utility>

namespace ui::platform {

namespace {
QString exactText(const QTextDocument* document)
{
    QString text = document->toRawText();
    text.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    return text;
}

// Overwrites the characters of text where they lie, also while other strings share them (the
// copies Qt handed on are meant too); then lets it go.
template <typename Text>
void wipeInPlace(Text& text)
{
    if (text.capacity() > 0 && !text.isEmpty()) {
        auto* units = const_cast<typename Text::value_type*>(text.constData());
        std::fill(units, units + text.size(), typename Text::value_type{});
        // The fill must not be dropped as a dead store before the release.
        asm volatile("" : : "r"(units) : "memory");
    }
    text = Text();
}
}  // namespace

// The text a view offers other programs (its selection, for the clipboard, the primary
// selection or a drag): plain text only, so that no HTML or other form of it is made; its copies
// are wiped when it goes.
class OfferedText : public QMimeData {
    Q_OBJECT
public:
    OfferedText(QString text, const TextView* source) : offered(std::move(text)), source(source) {}
    ~OfferedText() override
    {
        wipeInPlace(offered);
        wipeInPlace(utf8);
    }

    bool isFrom(const TextView* view) const { return source == view; }

    // Plain text, with the clipboard managers' hint to keep no history of it (Pasteboard).
    QStringList formats() const override { return {plainType(), Pasteboard::secretHintFormat()}; }
    bool hasFormat(const QString& mimeType) const override
    {
        return mimeType == plainType() || mimeType == Pasteboard::secretHintFormat();
    }

protected:
    QVariant retrieveData(const QString& mimeType, QMetaType type) const override
    {
        if (mimeType == Pasteboard::secretHintFormat()) {
            return Pasteboard::secretHintValue();
        }
        if (mimeType != plainType()) {
            return {};
        }
        if (type.id() == QMetaType::QByteArray) {
            // Made once and handed out shared, so that the one copy is the one wiped.
            if (utf8.isEmpty() && !offered.isEmpty()) {
                utf8 = offered.toUtf8();
            }
            return utf8;
        }
        return offered;
    }

private:
    static QString plainType() { return QStringLiteral("text/plain"); }

    QString offered;
    mutable QByteArray utf8;
    const TextView* source;
};

bool TextView::hasLongRun(QStringView text)
{
    qsizetype run = 0;
    for (const QChar c : text) {
        if (c.isSpace()) {
            run = 0;
        } else if (++run > longRun) {
            return true;
        }
    }
    return false;
}

qsizetype TextView::longestParagraph(QStringView text)
{
    qsizetype longest = 0;
    qsizetype from = 0;
    const qsizetype size = text.size();
    while (from <= size) {
        qsizetype end = from;
        while (end < size && text[end] != QLatin1Char('\n') && text[end] != QChar::ParagraphSeparator) {
            ++end;
        }
        longest = std::max(longest, end - from);
        from = end + 1;
    }
    return longest;
}

void TextView::wrapAnywhere(bool anywhere)
{
    const QTextOption::WrapMode mode = anywhere ? QTextOption::WrapAnywhere : QTextOption::WrapAtWordBoundaryOrAnywhere;
    if (wordWrapMode() != mode) {
        setWordWrapMode(mode);
    }
}

TextView::TextView(QWidget* parent) : QPlainTextEdit(parent)
{
    // The keyboard must be able to leave the area for the buttons around it.
    setTabChangesFocus(true);
    connect(document(), &QTextDocument::contentsChange, this, &TextView::contentsChanged);
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget* old, QWidget* now) {
        if (now == this && old != this) {
            previousFocus = old;
        }
    });
}

TextView::~TextView()
{
    withdrawSelection();
}

QMimeData* TextView::createMimeDataFromSelection() const
{
    QString selected = textCursor().selectedText();
    selected.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    return new OfferedText(std::move(selected), this);
}

void TextView::withdrawSelection()
{
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (clipboard == nullptr || !clipboard->supportsSelection() || !clipboard->ownsSelection()) {
        return;
    }
    const auto* offered = qobject_cast<const OfferedText*>(clipboard->mimeData(QClipboard::Selection));
    if (offered != nullptr && offered->isFrom(this)) {
        clipboard->clear(QClipboard::Selection);  // deletes it, and with it its copies
    }
}

void TextView::hideEvent(QHideEvent* event)
{
    QPlainTextEdit::hideEvent(event);
    withdrawSelection();
}

QString TextView::text() const
{
    return exactText(document());
}

void TextView::setText(const QString& text)
{
    // The mode is set before the text goes in, so that it is laid out once. Back to word
    // boundaries, the text before it goes first: laid out again at word boundaries, a long
    // envelope would take seconds. Removal and insertion are one step of the history either way.
    const bool anywhere = hasLongRun(text);
    fromCode = true;
    QTextCursor cursor(document());
    if (!anywhere && wordWrapMode() == QTextOption::WrapAnywhere && !document()->isEmpty()) {
        cursor.beginEditBlock();
        cursor.select(QTextCursor::Document);
        cursor.removeSelectedText();
        cursor.endEditBlock();
        wrapAnywhere(false);
        cursor.joinPreviousEditBlock();
    } else {
        wrapAnywhere(anywhere);
        cursor.beginEditBlock();
        cursor.select(QTextCursor::Document);
    }
    cursor.insertText(text);
    cursor.endEditBlock();
    // As a text that arrives: read from its start.
    setTextCursor(QTextCursor(document()));
    fromCode = false;
    // The copy kept to report changes goes wiped: the area may hold a secret that is replaced.
    wipeShadow();
    shadow = this->text();
}

void TextView::wipeText()
{
    fromCode = true;
    // setPlainText empties the document and its history at once.
    setPlainText(QString());
    document()->clearUndoRedoStacks();
    wrapAnywhere(false);
    fromCode = false;
    wipeShadow();
}

void TextView::dropHistory()
{
    // Turned off and on again: the steps go, and Qt lets go of the text only they still reached.
    document()->setUndoRedoEnabled(false);
    document()->setUndoRedoEnabled(true);
}

void TextView::wipeShadow()
{
    if (!shadow.isEmpty() && shadow.isDetached()) {
        std::fill(shadow.begin(), shadow.end(), QChar(u'\0'));
        // The fill must not be dropped as a dead store before the release.
        asm volatile("" : : "r"(shadow.constData()) : "memory");
    }
    shadow = QString();
}

void TextView::setUserInteractionEnabled(bool enabled)
{
    setAttribute(Qt::WA_TransparentForMouseEvents, !enabled);
    viewport()->setAttribute(Qt::WA_TransparentForMouseEvents, !enabled);
    setFocusPolicy(enabled ? Qt::StrongFocus : Qt::NoFocus);
}

bool TextView::changesText(const QKeyEvent* e)
{
    for (QKeySequence::StandardKey key :
         {QKeySequence::Paste, QKeySequence::Cut, QKeySequence::Undo, QKeySequence::Redo,
          QKeySequence::DeleteEndOfWord, QKeySequence::DeleteStartOfWord, QKeySequence::DeleteEndOfLine,
          QKeySequence::DeleteCompleteLine, QKeySequence::InsertParagraphSeparator,
          QKeySequence::InsertLineSeparator}) {
        if (e->matches(key)) {
            return true;
        }
    }
    const Qt::KeyboardModifiers modifiers = e->modifiers() & ~(Qt::KeypadModifier | Qt::ShiftModifier);
    switch (e->key()) {
    case Qt::Key_Backspace:
    case Qt::Key_Delete:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return true;
    case Qt::Key_Tab:
        return modifiers == Qt::ControlModifier;
    default:
        break;
    }
    const QString typed = e->text();
    return !typed.isEmpty() && typed.at(0).isPrint() && !(modifiers & (Qt::ControlModifier | Qt::MetaModifier));
}

bool TextView::beginEditing(bool handFocusBack)
{
    if (editing) {
        return true;
    }
    if (viewDelegate != nullptr && !viewDelegate->textViewShouldBeginEditing(this)) {
        if (handFocusBack) {
            // Refused: the focus goes back where it came from.
            QPointer<TextView> self(this);
            QMetaObject::invokeMethod(
                this,
                [self] {
                    if (!self || !self->hasFocus() || self->editing) {
                        return;
                    }
                    QWidget* back = self->previousFocus.data();
                    if (back != nullptr && back->isVisible() && back->isEnabled() && back->window() == self->window()) {
                        back->setFocus(Qt::OtherFocusReason);
                    } else {
                        self->clearFocus();
                    }
                },
                Qt::QueuedConnection);
        }
        return false;
    }
    editing = true;
    shadow = text();
    if (viewDelegate != nullptr) {
        viewDelegate->textViewDidBeginEditing(this);
    }
    return true;
}

bool TextView::event(QEvent* e)
{
    // Focus held without editing: the first change, or a click, begins it (and is dropped when
    // the delegate refuses).
    if (!editing && hasFocus() && !isReadOnly()) {
        bool begins = false;
        switch (e->type()) {
        case QEvent::KeyPress:
            begins = changesText(static_cast<QKeyEvent*>(e));
            break;
        case QEvent::InputMethod:
            begins = !static_cast<QInputMethodEvent*>(e)->commitString().isEmpty();
            break;
        case QEvent::MouseButtonPress:
            if (std::exchange(clickRefused, false)) {
                e->accept();  // the click that was just refused: asked once is enough
                return true;
            }
            begins = true;
            break;
        default:
            break;
        }
        if (begins && !beginEditing(false)) {
            e->accept();
            return true;
        }
    }
    return QPlainTextEdit::event(e);
}

void TextView::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_Tab && (e->modifiers() & ~Qt::KeypadModifier) == Qt::ControlModifier) {
        // Tab goes to the focus chain; Ctrl+Tab is how a tab character is typed here.
        if (!isReadOnly()) {
            insertPlainText(QStringLiteral("\t"));
        }
        e->accept();
        return;
    }
    QPlainTextEdit::keyPressEvent(e);
}

void TextView::insertFromMimeData(const QMimeData* source)
{
    if (!editing && !beginEditing(false)) {
        return;
    }
    // Pastes and drops, whatever started them (a menu action runs outside any input event).
    if ((maxPasteLength > 0 || maxPasteParagraph > 0) && source != nullptr && source->hasText()) {
        const QString inserted = source->text();
        const QTextCursor cursor = textCursor();
        const qsizetype length = document()->characterCount() - 1 - (cursor.selectionEnd() - cursor.selectionStart());
        // The paragraph it goes into may join its first or last one: counted whole.
        const qsizetype paragraph = longestParagraph(inserted) + cursor.block().length();
        if ((maxPasteLength > 0 && length + inserted.size() > maxPasteLength) ||
            (maxPasteParagraph > 0 && paragraph > maxPasteParagraph)) {
            emit pasteRefused();
            return;
        }
    }
    if (source != nullptr && source->hasText() && hasLongRun(source->text())) {
        wrapAnywhere(true);
    }
    QPlainTextEdit::insertFromMimeData(source);
}

void TextView::followLongRuns(QStringView now, int position, int removed, int added)
{
    if (wordWrapMode() == QTextOption::WrapAnywhere) {
        // Only a removal (a deletion, an undo of a paste) can take the last long run away; the
        // whole text is looked at then, a pass the state check makes at every change anyway.
        if (removed > 0 && !hasLongRun(now)) {
            wrapAnywhere(false);
        }
        return;
    }
    if (added == 0) {
        return;
    }
    // Typing, a paste or an undo can make a long run too: only the paragraphs changed are looked
    // at, before they are laid out.
    const int end = position + added;
    for (QTextBlock block = document()->findBlock(position); block.isValid() && block.position() <= end;
         block = block.next()) {
        if (block.length() > longRun && hasLongRun(block.text())) {
            wrapAnywhere(true);
            return;
        }
    }
}

void TextView::contentsChanged(int position, int removed, int added)
{
    // What was offered is no longer what the view holds (or is gone from it).
    withdrawSelection();
    if (fromCode || reverting) {
        return;
    }
    const QString now = text();
    followLongRuns(now, position, removed, added);
    if (now == shadow) {
        return;  // a change of format only: nothing of the text changed
    }
    // Every change that setText and wipeText did not make is the user's, however it came: a key,
    // a drop (reported once its edit block ends, after the drop's own handling has returned), a
    // middle click, or an action of the context menu (Undo, Paste), which runs outside any input
    // event.
    // The change in the coordinates of the text before it.
    const QString replacement = now.mid(position, added);
    if (viewDelegate != nullptr &&
        !viewDelegate->textViewShouldChangeText(this, position, removed, replacement)) {
        // Put the text back as it was around the change.
        reverting = true;
        QTextCursor cursor(document());
        cursor.setPosition(position);
        cursor.setPosition(position + added, QTextCursor::KeepAnchor);
        cursor.insertText(shadow.mid(position, removed));
        reverting = false;
        return;
    }
    shadow = now;
    if (viewDelegate != nullptr) {
        viewDelegate->textViewDidChange(this);
    }
    emit userEdited();
}

void TextView::focusInEvent(QFocusEvent* e)
{
    const Qt::FocusReason reason = e->reason();
    QPlainTextEdit::focusInEvent(e);
    const bool requested = std::exchange(beginRequested, false);
    if (reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason || editing) {
        return;
    }
    if (reason != Qt::MouseFocusReason && !requested) {
        return;  // the keyboard arrived, or the focus came back: editing waits for a change
    }
    clickRefused = !beginEditing(true) && reason == Qt::MouseFocusReason;
}

void TextView::focusOutEvent(QFocusEvent* e)
{
    QPlainTextEdit::focusOutEvent(e);
    clickRefused = false;
    const Qt::FocusReason reason = e->reason();
    if (reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason) {
        return;
    }
    if (editing) {
        editing = false;
        if (viewDelegate != nullptr) {
            viewDelegate->textViewDidEndEditing(this);
        }
    }
}

bool TextView::becomeFirstResponder()
{
    if (hasFocus()) {
        return beginEditing(false);
    }
    beginRequested = true;
    setFocus(Qt::OtherFocusReason);
    beginRequested = false;
    return editing;
}

bool TextView::resignFirstResponder()
{
    if (hasFocus()) {
        clearFocus();
    }
    if (editing) {
        editing = false;
        if (viewDelegate != nullptr) {
            viewDelegate->textViewDidEndEditing(this);
        }
    }
    return true;
}

}  // namespace ui::platform

#include "TextView.moc"
