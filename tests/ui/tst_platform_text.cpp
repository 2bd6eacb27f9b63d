// The platform's text field and text view: what their delegates are asked and told, secure
// entry, exact text; and the application's lifecycle notices.

#include "tests/ui/support/UiTest.h"
#include "ui/platform/Application.h"
#include "ui/platform/NotificationCenter.h"
#include "ui/platform/Screen.h"
#include "ui/platform/TextField.h"
#include "ui/platform/TextView.h"

#include <QApplication>
#include <QClipboard>
#include <QFileDialog>
#include <QMenu>
#include <QMimeData>
#include <QTest>

using namespace ui::platform;

namespace {

// One object serves as delegate for both the field and the view and turns every callback into a
// short log line, so a test can compare the exact order of calls; refuse and allowBegin decide the
// answers it gives.
struct Recorder : TextFieldDelegate, TextViewDelegate {
    QStringList log;
    QString refuse;  // replacements containing this are refused
    bool allowBegin = true;

    // Logs "change location length [replacement]", so typing d at the end of a four-unit text logs
    // "change 4 0 [d]". The change is allowed when refuse is empty; with refuse "/" a paste of
    // "x/y" is refused and "x" alone is allowed.
    bool textFieldShouldChangeCharacters(TextField*, int location, int length, const QString& r) override
    {
        log << QStringLiteral("change %1 %2 [%3]").arg(location).arg(length).arg(r);
        return refuse.isEmpty() || !r.contains(refuse);
    }
    void textFieldDidChange(TextField*) override { log << QStringLiteral("didChange"); }
    void textFieldDidBeginEditing(TextField*) override { log << QStringLiteral("begin"); }
    void textFieldDidEndEditing(TextField*) override { log << QStringLiteral("end"); }

    // Logs before answering, so a refused begin still leaves "shouldBegin" in the log.
    bool textViewShouldBeginEditing(TextView*) override
    {
        log << QStringLiteral("shouldBegin");
        return allowBegin;
    }
    void textViewDidBeginEditing(TextView*) override { log << QStringLiteral("begin"); }
    void textViewDidEndEditing(TextView*) override { log << QStringLiteral("end"); }
    void textViewDidChange(TextView*) override { log << QStringLiteral("didChange"); }
};

// Sends enter, move and drop in the order a real drag delivers them; a widget that ignores the
// enter never sees the drop. The mime data lives on the stack, so all three events are sent before
// it is destroyed.
void dropText(QWidget* target, const QString& text, QPoint at)
{
    QMimeData data;
    data.setText(text);
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    QDragMoveEvent move(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &move);
    QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &drop);
}

}  // namespace

// Every slot builds its widgets on the main screen's application window, which the fixture
// prepares.
class PlatformTextTest : public QObject {
    Q_OBJECT
    ui::test::UiTest fixture;

private slots:
    // Program-wide set-up runs once; setUpTest and tearDownTest wrap each test, data rows
    // included.
    void initTestCase() { fixture.setUpProgram(); }
    void init() { fixture.setUpTest(); }
    void cleanup() { fixture.tearDownTest(); }

    // In every row, location equals cursor minus the replacement's length, and length equals
    // before's size minus after's size plus the replacement's size. For the selection row that is
    // 2 − 1 = 1 and 6 − 4 + 1 = 3.
    void changeRangeFromTexts_data()
    {
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("after");
        QTest::addColumn<int>("cursor");
        QTest::addColumn<int>("location");
        QTest::addColumn<int>("length");
        QTest::addColumn<QString>("replacement");
        QTest::newRow("typed at end") << "ab" << "abc" << 3 << 2 << 0 << "c";
        // "aa" to "aaa" alone cannot say which a is new; the cursor at 2 puts the insert at 1.
        QTest::newRow("typed between equal letters") << "aa" << "aaa" << 2 << 1 << 0 << "a";
        QTest::newRow("backspace between equal letters") << "aa" << "a" << 0 << 0 << 1 << "";
        QTest::newRow("selection replaced") << "abcdef" << "axef" << 2 << 1 << 3 << "x";
        QTest::newRow("paste over all") << "old" << "new text" << 8 << 0 << 3 << "new text";
        // Sizes count UTF-16 units, so the emoji is two units and "a😀b" has four; deleting it is
        // location 1, length 2.
        QTest::newRow("surrogate pair deleted") << QStringLiteral("a\U0001F600b") << "ab" << 1 << 1 << 2 << "";
    }
    void changeRangeFromTexts()
    {
        QFETCH(QString, before);
        QFETCH(QString, after);
        QFETCH(int, cursor);
        // QTEST compares each field with the data column of the same name.
        const TextChange c = textChangeBetween(before, after, cursor);
        QTEST(c.location, "location");
        QTEST(c.length, "length");
        QTEST(c.replacement, "replacement");
    }

    // Each user edit (typing, cut, paste, undo and drop) must reach the delegate as one question
    // with its range, followed by didChange.
    void fieldAsksBeforeEveryUserChange()
    {
        TextField field(Screen::main()->applicationWindow());
        field.setGeometry(10, 10, 300, 30);
        field.show();
        Recorder r;
        field.setDelegate(&r);
        // U+00A0 sits at index 2, so the text is four units and position 4 is its end.
        field.setText(QStringLiteral("ab\u00A0c"));  // from code: nobody is asked
        QVERIFY(r.log.isEmpty());
        field.setFocus();
        QCoreApplication::processEvents();
        // Taking the focus may log "begin"; clearing the log keeps only the edits that follow.
        r.log.clear();

        field.setCursorPosition(4);
        QTest::keyClicks(&field, QStringLiteral("d"));
        QCOMPARE(r.log, (QStringList{"change 4 0 [d]", "didChange"}));
        QCOMPARE(field.text(), QStringLiteral("ab\u00A0cd"));  // the no-break space stays one

        r.log.clear();
        // Selects "ab", so the cut asks about removing two units at 0 with an empty replacement.
        field.setSelection(0, 2);
        QTest::keyClick(&field, Qt::Key_X, Qt::ControlModifier);  // cut
        QCOMPARE(r.log, (QStringList{"change 0 2 []", "didChange"}));

        r.log.clear();
        // The paste goes in at position 0, where the cursor is set just before it.
        QGuiApplication::clipboard()->setText(QStringLiteral("PQ"));
        field.setCursorPosition(0);
        QTest::keyClick(&field, Qt::Key_V, Qt::ControlModifier);  // paste
        QCOMPARE(r.log, (QStringList{"change 0 0 [PQ]", "didChange"}));

        r.log.clear();
        // An undo is reported like any user edit: here the two pasted units at 0 are removed.
        QTest::keyClick(&field, Qt::Key_Z, Qt::ControlModifier);  // undo the paste
        QCOMPARE(r.log, (QStringList{"change 0 2 []", "didChange"}));

        r.log.clear();
        field.setCursorPosition(field.text().size());
        // Where a drop lands depends on layout and font, so only the kind of question and its
        // replacement are checked.
        dropText(&field, QStringLiteral("zz"), field.rect().center());
        QCOMPARE(r.log.value(0).startsWith(QStringLiteral("change")), true);
        QVERIFY(r.log.value(0).endsWith(QStringLiteral("[zz]")));
    }

    // With "/" refused, typing it or pasting "x/y" changes nothing, the cursor stays after "ab",
    // and a later allowed character still goes in.
    void refusedChangesLeaveTextAndHistory()
    {
        TextField field(Screen::main()->applicationWindow());
        field.setGeometry(10, 10, 300, 30);
        field.show();
        Recorder r;
        r.refuse = QStringLiteral("/");
        field.setDelegate(&r);
        field.setFocus();
        QTest::keyClicks(&field, QStringLiteral("ab"));
        QTest::keyClicks(&field, QStringLiteral("/"));
        QCOMPARE(field.text(), QStringLiteral("ab"));
        QGuiApplication::clipboard()->setText(QStringLiteral("x/y"));
        QTest::keyClick(&field, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(field.text(), QStringLiteral("ab"));
        // A refused paste must not move the cursor, or the next typed "c" would land elsewhere.
        QCOMPARE(field.cursorPosition(), 2);
        QTest::keyClicks(&field, QStringLiteral("c"));
        QCOMPARE(field.text(), QStringLiteral("abc"));
        // A prefilled refused character does not block later edits.
        field.setText(QStringLiteral("a/b"));
        field.setCursorPosition(3);
        QTest::keyClicks(&field, QStringLiteral("c"));
        QCOMPARE(field.text(), QStringLiteral("a/bc"));
    }

    // In a secure field, copy and cut of the whole secret must leave the clipboard as it was, and
    // the cut must not remove the text.
    void secureEntryNeverReachesTheClipboard()
    {
        TextField field(Screen::main()->applicationWindow());
        field.setGeometry(10, 10, 300, 30);
        field.show();
        field.setSecureTextEntry(true);
        field.setFocus();
        QGuiApplication::clipboard()->setText(QStringLiteral("before"));
        QTest::keyClicks(&field, QStringLiteral("secret"));
        field.selectAll();
        QTest::keyClick(&field, Qt::Key_C, Qt::ControlModifier);
        QTest::keyClick(&field, Qt::Key_X, Qt::ControlModifier);
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("before"));
        QCOMPARE(field.text(), QStringLiteral("secret"));
        // Platforms with a selection clipboard can receive selected text without any copy, so that
        // clipboard is checked as well.
        if (QGuiApplication::clipboard()->supportsSelection()) {
            QVERIFY(!QGuiApplication::clipboard()->text(QClipboard::Selection).contains(QStringLiteral("secret")));
        }
    }

    // The text mixes a no-break space, U+2028, a newline and a surrogate pair; text() must give
    // back every unit unchanged. Only a user edit reaches the delegate.
    void textViewReadsExactlyAndReportsUserEditsOnly()
    {
        TextView view(Screen::main()->applicationWindow());
        view.setGeometry(10, 60, 300, 200);
        view.show();
        Recorder r;
        view.setDelegate(&r);
        const QString text = QStringLiteral("a\u00A0b\u2028c\nd \U0001F600");
        view.setText(text);
        QCOMPARE(view.text(), text);
        QVERIFY(r.log.isEmpty());
        // Mouse focus asks first and then begins, and the order is checked.
        view.setFocus(Qt::MouseFocusReason);
        QCOMPARE(r.log, (QStringList{"shouldBegin", "begin"}));
        r.log.clear();
        view.moveCursor(QTextCursor::End);
        // Editing has already begun, so Return logs didChange alone.
        QTest::keyClick(&view, Qt::Key_Return);
        QCOMPARE(r.log, (QStringList{"didChange"}));
        QCOMPARE(view.text(), text + "\n");
    }

    // A run of more than longRun characters without a blank (an envelope) makes the view wrap
    // anywhere: Qt's word wrapping searches such a run again for every line it breaks, which
    // takes seconds at a few hundred thousand characters. Prose keeps wrapping at words. The run
    // may come by setText, by a paste or by typing; the text stays exactly as it was.
    void longRunsWrapAnywhere()
    {
        TextView view(Screen::main()->applicationWindow());
        view.setGeometry(10, 60, 300, 200);
        view.show();
        const QString prose = QStringLiteral("Meet at the north gate at seven. ").repeated(2000);
        // One character over the limit; a run of exactly longRun does not switch the mode.
        const QString run(TextView::longRun + 1, QLatin1Char('Q'));
        view.setText(prose);
        QCOMPARE(view.wordWrapMode(), QTextOption::WrapAtWordBoundaryOrAnywhere);
        view.setText(QStringLiteral("a ") + run + QStringLiteral(" b"));
        QCOMPARE(view.wordWrapMode(), QTextOption::WrapAnywhere);
        QCOMPARE(view.text(), QStringLiteral("a ") + run + QStringLiteral(" b"));
        // Exactly longRun characters stay at word wrapping, because a run must be longer than
        // longRun.
        view.setText(QString(TextView::longRun, QLatin1Char('Q')));
        QCOMPARE(view.wordWrapMode(), QTextOption::WrapAtWordBoundaryOrAnywhere);
        // One more character typed.
        view.setFocus(Qt::MouseFocusReason);
        view.moveCursor(QTextCursor::End);
        // Typing one Q makes the run longRun + 1, which switches the mode without any call from
        // code.
        QTest::keyClick(&view, Qt::Key_Q);
        QCOMPARE(view.wordWrapMode(), QTextOption::WrapAnywhere);
        // Pasted.
        view.setText(prose);
        QGuiApplication::clipboard()->setText(run);
        view.moveCursor(QTextCursor::End);
        QTest::keyClick(&view, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(view.wordWrapMode(), QTextOption::WrapAnywhere);
        QCOMPARE(view.text(), prose + run);
        // The space splits the text into runs of longRun and of 1, and neither is longer than
        // longRun.
        QCOMPARE(TextView::hasLongRun(QString(TextView::longRun, QLatin1Char('x')) + QLatin1Char(' ') + QLatin1Char('x')), false);
    }

    // Replaced by a text without a long run (Clean, a decrypted text, a loaded file), an
    // envelope leaves the view while it still wraps anywhere: laid out once more at word
    // boundaries on its way out, a 150 000-character envelope held the window for seconds.
    void anEnvelopeLeavesBeforeWordWrappingComesBack()
    {
        // Runs twice: the envelope is replaced first by an empty text and then by prose.
        TextView view(Screen::main()->applicationWindow());
        view.setGeometry(10, 60, 300, 200);
        view.show();
        const QString envelope(4 * TextView::longRun, QLatin1Char('Q'));
        const QString prose = QStringLiteral("Meet at the north gate at seven. ").repeated(20);
        for (const QString& next : {QString(), prose}) {
            view.setText(envelope);
            QCOMPARE(view.wordWrapMode(), QTextOption::WrapAnywhere);
            // The mode each removal of text found.
            QList<QTextOption::WrapMode> modesAtRemoval;
            // Records the wrap mode each time the document loses characters. The first removal
            // must still find WrapAnywhere, which shows the envelope is removed before word
            // wrapping returns.
            const auto watch = connect(view.document(), &QTextDocument::contentsChange, &view,
                                       [&](int, int removed, int) {
                                           if (removed > 0) {
                                               modesAtRemoval << view.wordWrapMode();
                                           }
                                       });
            view.setText(next);
            // The lambda holds a reference to a list local to this pass, so it is disconnected
            // before the list goes out of scope.
            disconnect(watch);
            QVERIFY(!modesAtRemoval.isEmpty());
            QCOMPARE(modesAtRemoval.first(), QTextOption::WrapAnywhere);
            QCOMPARE(view.wordWrapMode(), QTextOption::WrapAtWordBoundaryOrAnywhere);
            QCOMPARE(view.text(), next);
        }
    }

    // A text set from code is one step of the history: undo brings back the one it replaced,
    // redo the new one again, and the view wraps as the text that comes back needs (anywhere
    // for an envelope, at words once none is left, a deletion by the user included). wipeText
    // and dropHistory leave nothing to undo.
    void replacementsAreOneUndoStepAndKeepTheWrapping()
    {
        // A Ctrl+Z or Ctrl+Shift+Z must restore both the text and the wrap mode that text needs.
        TextView view(Screen::main()->applicationWindow());
        view.setGeometry(10, 60, 300, 200);
        view.show();
        const QString envelope(4 * TextView::longRun, QLatin1Char('Q'));
        const QString prose = QStringLiteral("Meet at the north gate at seven. ").repeated(20);
        // Read on each call, so every check sees the current mode.
        const auto mode = [&view] { return view.wordWrapMode(); };
        constexpr auto words = QTextOption::WrapAtWordBoundaryOrAnywhere;
        constexpr auto anywhere = QTextOption::WrapAnywhere;
        view.setFocus(Qt::MouseFocusReason);
        view.setText(prose);
        view.setText(envelope);
        QCOMPARE(mode(), anywhere);
        QTest::keyClick(&view, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(view.text(), prose);
        QCOMPARE(mode(), words);
        // Ctrl+Shift+Z is redo; it brings back the envelope and with it WrapAnywhere.
        QTest::keyClick(&view, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(view.text(), envelope);
        QCOMPARE(mode(), anywhere);
        // The other way round: prose over an envelope, and the envelope back.
        view.setText(prose);
        QCOMPARE(mode(), words);
        // The history is now prose, envelope, prose, so two undos step back through the envelope
        // to the first prose.
        QTest::keyClick(&view, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(view.text(), envelope);
        QCOMPARE(mode(), anywhere);
        QTest::keyClick(&view, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(view.text(), prose);
        QCOMPARE(mode(), words);
        // The person deletes the envelope: words again.
        view.setText(prose + envelope);
        QCOMPARE(mode(), anywhere);
        // Selects from the end of the prose to the end of the document, so Backspace removes
        // exactly the envelope as a user edit.
        QTextCursor cursor = view.textCursor();
        cursor.setPosition(int(prose.size()));
        cursor.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
        view.setTextCursor(cursor);
        QTest::keyClick(&view, Qt::Key_Backspace);
        QCOMPARE(view.text(), prose);
        QCOMPARE(mode(), words);
        // Forgotten: the text stays, no step is left; wiped: nothing is left at all.
        view.dropHistory();
        QCOMPARE(view.text(), prose);
        QVERIFY(!view.document()->isUndoAvailable());
        view.setText(envelope);
        // After wipeText the view is empty, at word wrapping, with nothing to undo; the Ctrl+Z
        // below proves it.
        view.wipeText();
        QCOMPARE(view.text(), QString());
        QCOMPARE(mode(), words);
        QVERIFY(!view.document()->isUndoAvailable());
        QTest::keyClick(&view, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(view.text(), QString());
    }

    // A paste or a drop that would leave the view longer than its bounds is refused whole.
    void pastesPastTheBoundsAreRefused()
    {
        // With bounds of 20 for the whole text and 8 for a paragraph, "abc\n" plus "123456789" is
        // refused for its paragraph of 9. Adding 14 units gives 18 and is accepted; the same paste
        // again would make 32 and is refused.
        TextView view(Screen::main()->applicationWindow());
        view.setGeometry(10, 60, 300, 200);
        view.show();
        view.setPasteBounds(20, 8);
        int refusals = 0;
        // Counts refusals, so each refused attempt must emit exactly once.
        connect(&view, &TextView::pasteRefused, this, [&refusals] { ++refusals; });
        view.setText(QStringLiteral("abc\n"));
        view.setFocus(Qt::MouseFocusReason);
        view.moveCursor(QTextCursor::End);
        QGuiApplication::clipboard()->setText(QStringLiteral("123456789"));  // one paragraph of 9
        QTest::keyClick(&view, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(refusals, 1);
        QCOMPARE(view.text(), QStringLiteral("abc\n"));
        QGuiApplication::clipboard()->setText(QStringLiteral("1234\n5678\n1234"));  // 14, paragraphs of 4
        QTest::keyClick(&view, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(refusals, 1);
        QCOMPARE(view.text(), QStringLiteral("abc\n1234\n5678\n1234"));
        QTest::keyClick(&view, Qt::Key_V, Qt::ControlModifier);  // 32 in all
        QCOMPARE(refusals, 2);
        // A drop goes to the viewport, where the text view takes drags, and the bounds apply to it
        // as well.
        dropText(view.viewport(), QStringLiteral("123456789"), view.viewport()->rect().center());
        QCOMPARE(refusals, 3);
        QCOMPARE(view.text(), QStringLiteral("abc\n1234\n5678\n1234"));
        // Paragraphs split at \n and at U+2029: "ab", "cdef" and "g", so the longest is 4.
        QCOMPARE(TextView::longestParagraph(QStringLiteral("ab\ncdef\u2029g")), 4);
    }

    // Focus by the keyboard holds the area without editing: moving and selecting ask nothing,
    // the first change asks, and a refused change is dropped with the focus kept. Tab leaves.
    void keyboardFocusBeginsEditingWithTheFirstChange_data()
    {
        // Runs once with the begin allowed and once with it refused.
        QTest::addColumn<bool>("allow");
        QTest::newRow("allowed") << true;
        QTest::newRow("refused") << false;
    }
    void keyboardFocusBeginsEditingWithTheFirstChange()
    {
        QFETCH(bool, allow);
        TextView before(Screen::main()->applicationWindow());
        TextView view(Screen::main()->applicationWindow());
        before.setGeometry(10, 10, 200, 60);
        view.setGeometry(10, 80, 300, 200);
        before.show();
        view.show();
        view.setText(QStringLiteral("abc"));
        Recorder r;
        r.allowBegin = allow;
        view.setDelegate(&r);
        before.setFocus(Qt::MouseFocusReason);
        // Tab moves the focus from the first view to the second by keyboard, which must not begin
        // editing.
        QTest::keyClick(&before, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), &view);
        // Moving, selecting all and copying change nothing, so the delegate must hear nothing.
        QTest::keyClick(&view, Qt::Key_Right);
        QTest::keyClick(&view, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(&view, Qt::Key_C, Qt::ControlModifier);
        QVERIFY(r.log.isEmpty());
        QVERIFY(!view.isEditing());
        view.moveCursor(QTextCursor::End);
        // The first real change asks shouldBegin; if refused, the key is dropped and the focus
        // stays.
        QTest::keyClick(&view, Qt::Key_D);
        QCOMPARE(QApplication::focusWidget(), &view);
        if (allow) {
            QCOMPARE(r.log, (QStringList{"shouldBegin", "begin", "didChange"}));
            QCOMPARE(view.text(), QStringLiteral("abcd"));
        } else {
            QCOMPARE(r.log, QStringList{"shouldBegin"});
            QCOMPARE(view.text(), QStringLiteral("abc"));
        }
        // Tab goes on (back to the first area); Ctrl+Tab would have typed a tab.
        QTest::keyClick(&view, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), &before);
        // Leaving by Tab ends any editing that began.
        QCOMPARE(view.isEditing(), false);
    }


    // A refused begin after a mouse click must give the focus back to the view that had it.
    void refusedBeginHandsTheFocusBack()
    {
        TextView first(Screen::main()->applicationWindow());
        TextView second(Screen::main()->applicationWindow());
        first.setGeometry(10, 10, 200, 100);
        second.setGeometry(10, 120, 200, 100);
        first.show();
        second.show();
        Recorder r;
        r.allowBegin = false;
        second.setDelegate(&r);
        first.setFocus(Qt::MouseFocusReason);
        // The click goes to the viewport, where a text view receives mouse input; processEvents
        // lets the focus change settle.
        QTest::mouseClick(second.viewport(), Qt::LeftButton);
        QCoreApplication::processEvents();
        QCOMPARE(r.log, (QStringList{"shouldBegin"}));
        QVERIFY(!second.isEditing());
        QCOMPARE(QApplication::focusWidget(), &first);
        // Focus leaving with the window neither ends nor begins editing.
        Recorder f;
        first.setDelegate(&f);
        // Events with ActiveWindowFocusReason are sent straight to the view, standing for the
        // window losing and regaining activation.
        QFocusEvent out(QEvent::FocusOut, Qt::ActiveWindowFocusReason);
        QApplication::sendEvent(&first, &out);
        QFocusEvent in(QEvent::FocusIn, Qt::ActiveWindowFocusReason);
        QApplication::sendEvent(&first, &in);
        QVERIFY(f.log.isEmpty());
    }

    // Actions from the context menu go through the same delegate questions and secure-entry rules
    // as the keys.
    void contextMenuActionsAreTheUsersToo()
    {
        TextField field(Screen::main()->applicationWindow());
        field.setGeometry(10, 10, 300, 30);
        field.show();
        Recorder r;
        r.refuse = QStringLiteral("/");
        field.setDelegate(&r);
        field.setFocus();
        QTest::keyClicks(&field, QStringLiteral("ab"));
        // The menu's actions by the shortcuts their texts end in (Qt 6.4 names none of them).
        const auto openMenu = [&field] {
            QContextMenuEvent event(QContextMenuEvent::Keyboard, field.rect().center(),
                                    field.mapToGlobal(field.rect().center()));
            QApplication::sendEvent(&field, &event);
            return qobject_cast<QMenu*>(QApplication::activePopupWidget());
        };
        // Matches an action whose text ends in a tab and the platform's text for the shortcut;
        // returns nullptr when no action matches.
        const auto actionFor = [](QMenu* menu, QKeySequence::StandardKey key) -> QAction* {
            const QString shortcut = QLatin1Char('\t') + QKeySequence(key).toString(QKeySequence::NativeText);
            for (QAction* a : menu->actions()) {
                if (a->text().endsWith(shortcut)) {
                    return a;
                }
            }
            return nullptr;
        };
        QGuiApplication::clipboard()->setText(QStringLiteral("x/y"));
        QMenu* menu = openMenu();
        QVERIFY(menu != nullptr);
        r.log.clear();
        // Pasted at the cursor after "ab", so the question is "change 2 0 [x/y]"; the "/" makes it
        // refused.
        actionFor(menu, QKeySequence::Paste)->trigger();
        menu->close();
        QCOMPARE(r.log, QStringList{"change 2 0 [x/y]"});
        QCOMPARE(field.text(), QStringLiteral("ab"));

        // Undo from the menu is asked about as well.
        r.refuse = QStringLiteral("b");
        menu = openMenu();
        r.log.clear();
        actionFor(menu, QKeySequence::Undo)->trigger();
        menu->close();
        // Undo of the typed "ab" asks to remove two units at 0. Only the first log line is
        // checked.
        QCOMPARE(r.log.value(0), QStringLiteral("change 0 2 []"));

        // A secret cannot be copied or cut from the menu either.
        field.setSecureTextEntry(true);
        field.selectAll();
        menu = openMenu();
        QVERIFY(!actionFor(menu, QKeySequence::Copy)->isEnabled());
        QVERIFY(!actionFor(menu, QKeySequence::Cut)->isEnabled());
        menu->close();
        // Lets the closed menu be deleted before the field goes out of scope.
        QCoreApplication::processEvents();
    }

    void oneLifecycleCallPerChange()
    {
        // Counts each delegate call, so repeated state changes can be checked to call it once.
        struct Counting : ApplicationDelegate {
            int resigned = 0;
            int active = 0;
            void willResignActive() override { ++resigned; }
            void didBecomeActive() override { ++active; }
        } delegate;
        int activeNotices = 0;
        QObject owner;
        // The observer is tied to owner, so it ends with this test.
        NotificationCenter::defaultCenter().observe(&owner, &NotificationCenter::applicationDidBecomeActive,
                                                    [&] { ++activeNotices; });
        Application& app = Application::shared();
        // The application is shared across tests, so its delegate is saved here and restored at
        // the end.
        ApplicationDelegate* previous = app.delegate();
        app.setDelegate(&delegate);
        const auto& resigned = delegate.resigned;
        const auto& active = delegate.active;
        app.launch();
        app.changeState(Application::State::Active);
        // The file dialog is a window of this application: it keeps the application active.
        QFileDialog dialog(Screen::main(), QStringLiteral("Pick"));
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        dialog.setWindowModality(Qt::WindowModal);
        dialog.open();
        // The dialog becomes the active window while the application's state stays Active;
        // resigned must remain 0.
        QApplication::setActiveWindow(&dialog);
        QCoreApplication::processEvents();
        QCOMPARE(resigned, 0);
        dialog.close();
        // Two Inactive changes and a Background change give a single willResignActive, because
        // only the first leaves Active.
        app.changeState(Application::State::Inactive);
        app.changeState(Application::State::Inactive);
        app.changeState(Application::State::Background);
        QCOMPARE(resigned, 1);
        // A repeated Active gives one delegate call and one notice.
        app.changeState(Application::State::Active);
        app.changeState(Application::State::Active);
        QCOMPARE(active, 1);
        QCOMPARE(activeNotices, 1);
        app.setDelegate(previous);
    }
};

// Creates the application object and runs every private slot in order.
QTEST_MAIN(PlatformTextTest)
#include "tst_platform_text.moc"
