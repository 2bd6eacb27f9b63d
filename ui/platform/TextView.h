#pragma once
// A multi-line text area that asks its delegate as a phone's text view does: may editing begin
// (focus by the mouse or the keyboard), may a change be made, and tells it when editing began and
// ended and when the user changed the text. Focus that leaves with the window or for a context
// menu neither begins nor ends editing. text() reads the text exactly as typed: a no-break space
// stays one and U+2028 stays a line separator (only paragraph breaks read as "\n"). Tab and
// Shift+Tab move the focus on, as in every other control; Ctrl+Tab types a tab character.
//
// Focus that arrives by the keyboard (Tab, Shift+Tab) or is handed back after a dialog does not
// begin editing yet: the text can be read, selected and copied, and the keyboard can pass on.
// Editing begins (and the delegate is asked) with the first change: a typed character, a
// deletion, a paste, or a click. A click, and becomeFirstResponder, begin it at once.
//
// Lines wrap at word boundaries, unless the text holds a run of more than longRun characters
// without a blank (an envelope, a pasted blob): Qt then searches the rest of such a run for a
// boundary at every line it breaks, a cost that grows with the square of the run's length and
// freezes the window for seconds at a few hundred thousand characters. A view holding such a
// run wraps anywhere, which looks the same inside the run and costs linear time; once no such
// run is left (a replacement, an undo, a deletion) it wraps at words again.
//
// Every change, from code or the user, is a step of the document's history, so undo and redo
// reach a text that setText replaced; only wipeText and dropHistory forget them.
//
// A selection is offered to other programs as the primary selection (X11's middle click) as
// plain text only, from a copy the view makes and wipes: the view takes it back, and the copies
// made for it (its UTF-16 text and the UTF-8 handed out) are wiped, when its text changes in any
// way (typed over, replaced, wiped), when the view is hidden (a screen laid over it: the lock
// screen, the privacy cover) and when it goes.

#include <QPlainTextEdit>
#include <QPointer>

namespace ui::platform {

class TextView;

class TextViewDelegate {
public:
    virtual ~TextViewDelegate() = default;
    virtual bool textViewShouldBeginEditing(TextView*) { return true; }
    virtual void textViewDidBeginEditing(TextView*) {}
    virtual void textViewDidEndEditing(TextView*) {}
    virtual bool textViewShouldChangeText(TextView*, int /*location*/, int /*length*/, const QString& /*replacement*/)
    {
        return true;
    }
    virtual void textViewDidChange(TextView*) {}
};

class TextView : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit TextView(QWidget* parent = nullptr);
    ~TextView() override;

    void setDelegate(TextViewDelegate* delegate) { viewDelegate = delegate; }
    TextViewDelegate* delegate() const { return viewDelegate; }

    // The text exactly (paragraph breaks as "\n").
    QString text() const;
    // Replaces the whole text from code, as one step of the history: one undo brings back the
    // text it replaced, as after a paste. Not asked about, not an edit. The cursor goes to the
    // start.
    void setText(const QString& text);
    // Empties the area and forgets its history: nothing it held can be brought back by undo
    // (the area may have held a secret).
    void wipeText();
    // Forgets the undo and redo steps and the texts they hold; the text stays.
    void dropHistory();
    // Takes back the primary selection when it is this view's, wiping the copies made for it.
    void withdrawSelection();

    // A tag, as a phone's view carries one.
    int tag() const { return viewTag; }
    void setTag(int tag) { viewTag = tag; }

    bool isEditing() const { return editing; }
    bool becomeFirstResponder();
    bool resignFirstResponder();

    // Whether the view takes touches (clicks) and keys; off leaves its look unchanged.
    void setUserInteractionEnabled(bool enabled);

    static constexpr qsizetype longRun = 1000;
    // Whether text holds a run of more than longRun characters without a blank.
    static bool hasLongRun(QStringView text);

    // The length of text's longest paragraph (between "\n" or U+2029), in UTF-16 units.
    static qsizetype longestParagraph(QStringView text);

    // The longest text a paste or a drop may leave in the view, and its longest paragraph
    // (UTF-16 units); one that could go past either is refused whole and pasteRefused() says so.
    // 0: no bound.
    void setPasteBounds(qsizetype length, qsizetype paragraph)
    {
        maxPasteLength = length;
        maxPasteParagraph = paragraph;
    }

signals:
    void userEdited();
    void pasteRefused();

protected:
    bool event(QEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void insertFromMimeData(const QMimeData* source) override;
    // A copy, a cut, a drag and the X11 selection: the text with the clipboard managers' hint
    // (Pasteboard), as every copy of this program's.
    QMimeData* createMimeDataFromSelection() const override;
    void hideEvent(QHideEvent* event) override;

private:
    void contentsChanged(int position, int removed, int added);
    void wrapAnywhere(bool anywhere);
    // After a change of the user's, now the whole text: anywhere when a changed paragraph now
    // holds a long run, at words when a removal took the last one away.
    void followLongRuns(QStringView now, int position, int removed, int added);
    void wipeShadow();
    // Asks the delegate and begins editing; false when it refused. A refused begin from a click
    // that brought the focus hands the focus back where it came from.
    bool beginEditing(bool handFocusBack);
    // The key would change the text (as opposed to moving, selecting or copying).
    static bool changesText(const QKeyEvent* event);

    TextViewDelegate* viewDelegate = nullptr;
    QPointer<QWidget> previousFocus;  // where the focus came from when it last arrived here
    QString shadow;  // the text before the change being reported
    bool fromCode = false;
    bool reverting = false;
    bool editing = false;
    bool beginRequested = false;  // becomeFirstResponder: the focus it gives begins editing
    bool clickRefused = false;    // the click that brought the focus was refused editing
    int viewTag = 0;
    qsizetype maxPasteLength = 0;
    qsizetype maxPasteParagraph = 0;
};

}  // namespace ui::platform
