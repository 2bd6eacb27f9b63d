#include "ui/platform/TextView.h"

#include <QApplication>

#include <algorithm>
#include <QFocusEvent>
#include <QMimeData>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

namespace ui::platform {

namespace {
QString exactText(const QTextDocument* document)
{
    QString text = document->toRawText();
    text.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    return text;
}
}  // namespace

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
    connect(document(), &QTextDocument::contentsChange, this, &TextView::contentsChanged);
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget* old, QWidget* now) {
        if (now == this && old != this) {
            previousFocus = old;
        }
    });
}

QString TextView::text() const
{
    return exactText(document());
}

void TextView::setText(const QString& text)
{
    wrapAnywhere(hasLongRun(text));  // before the text is laid out, so it is laid out once
    fromCode = true;
    setPlainText(text);
    fromCode = false;
    shadow = this->text();
}

void TextView::setUserInteractionEnabled(bool enabled)
{
    setAttribute(Qt::WA_TransparentForMouseEvents, !enabled);
    viewport()->setAttribute(Qt::WA_TransparentForMouseEvents, !enabled);
    setFocusPolicy(enabled ? Qt::StrongFocus : Qt::NoFocus);
}

bool TextView::event(QEvent* e)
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
        ++userDepth;
        const bool handled = QPlainTextEdit::event(e);
        --userDepth;
        return handled;
    }
    default:
        return QPlainTextEdit::event(e);
    }
}

void TextView::insertFromMimeData(const QMimeData* source)
{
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
    ++userDepth;
    QPlainTextEdit::insertFromMimeData(source);
    --userDepth;
}

void TextView::contentsChanged(int position, int removed, int added)
{
    if (fromCode || reverting) {
        return;
    }
    if (added > 0 && wordWrapMode() != QTextOption::WrapAnywhere) {
        // Typing can make a long run too; only the paragraph changed is looked at.
        const QTextBlock block = document()->findBlock(position);
        if (block.length() > longRun && hasLongRun(block.text())) {
            wrapAnywhere(true);
        }
    }
    const QString now = text();
    if (userDepth == 0) {
        shadow = now;
        return;
    }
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
    if (reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason || editing) {
        return;
    }
    if (viewDelegate != nullptr && !viewDelegate->textViewShouldBeginEditing(this)) {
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
        return;
    }
    editing = true;
    shadow = text();
    if (viewDelegate != nullptr) {
        viewDelegate->textViewDidBeginEditing(this);
    }
}

void TextView::focusOutEvent(QFocusEvent* e)
{
    QPlainTextEdit::focusOutEvent(e);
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
    setFocus(Qt::OtherFocusReason);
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
