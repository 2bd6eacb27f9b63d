// The message and input dialog: confirming (the flash of a blank field, the trimmed text to the
// delegate after the dialog has gone, then the button's action), the tag, the input filter on
// every way text comes in, the layout measured from the widgets, the colours, and the message's
// HTML (legacy font sizes, no resources loaded).

#include "tests/ui/support/UiTest.h"
#include "ui/dialogs/ImageAlertDialog.h"
#include "ui/platform/Font.h"
#include "ui/platform/Layer.h"
#include "ui/platform/NamedColors.h"
#include "ui/platform/NamedImages.h"
#include "ui/platform/Presenter.h"
#include "ui/platform/Screen.h"
#include "ui/platform/View.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QMenu>
#include <QMimeData>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>

using namespace ui::dialogs;
using namespace ui::platform;

namespace {

// Under a negative filter (positive false) these are the characters a file name may not contain.
const QString fileNameCharacters = QStringLiteral("?:\"*|/\\<>");
// Used as a positive filter: only these characters may be entered.
const QString digits = QStringLiteral("0123456789");
const QString grinning = QStringLiteral("\U0001F600");  // U+1F600, a surrogate pair in UTF-16
const QString smiley = QStringLiteral("\U0001F603");    // U+1F603: the same high surrogate

// The root view gets a white layer background; dialogs are presented over it.
class Root : public ViewController {
public:
    void loadView() override
    {
        auto* v = new View;
        v->layer()->setBackgroundColor(Qt::white);
        setView(v);
    }
};

// Keeps the order of delegate calls and button actions in one log.
class Delegate : public QObject, public ImageAlertDialogDelegate {
public:
    // The log is shared with the buttons' actions, so one list shows whether the delegate ran
    // before or after the action.
    explicit Delegate(QStringList* log) : log(log) {}
    // Each entry records the tag, the text, and whether the dialog was still presented when the
    // delegate was called. "gone" is how the tests prove that the delegate runs after the
    // dismissal. The last dialog and the size of the data list are kept as well.
    void didRecieveDataFromDialogWithDialog(ImageAlertDialog* dialog, QVariantList data) override
    {
        *log << QStringLiteral("delegate %1 [%2] %3")
                    .arg(data.value(0).toLongLong())
                    .arg(data.value(1).toString())
                    .arg(Presenter::shared().isPresented(dialog) ? QStringLiteral("shown") : QStringLiteral("gone"));
        lastDialog = dialog;
        count = static_cast<int>(data.size());
    }
    QStringList* log;
    ImageAlertDialog* lastDialog = nullptr;
    int count = 0;
};

// Builds an unpresented prompt with Cancel (ID 0) and Continue (ID 1), each of whose actions
// appends its own line to log. Setting a delegate and presenting the dialog are left to the
// caller.
ImageAlertDialog* promptDialog(QStringList* log, const QString& title = QStringLiteral("Save File"))
{
    auto* dialog = new ImageAlertDialog(title, QStringLiteral("Enter a file name:"), QImage(), 0, 3, false, true);
    dialog->addButton(new CancelButton(QStringLiteral("Cancel"), 40, true, 0, [log] { *log << "cancel action"; }));
    dialog->addButton(new DefaultButton(QStringLiteral("Continue"), 40, true, 1, [log] { *log << "continue action"; }));
    return dialog;
}

// Finds the button with the given ID, skipping empty entries in the button list, and returns null
// when no button has that ID.
OvercardButton* buttonWithID(ImageAlertDialog* dialog, long long id)
{
    for (const auto& b : dialog->buttons()) {
        if (b && b->buttonID() == id) {
            return b.data();
        }
    }
    return nullptr;
}

// Sends a whole drag and drop of plain text at the widget's centre: enter, then move, then drop.
// The events are delivered synchronously, which lets the mime data live on the stack.
void dropText(QWidget* target, const QString& text)
{
    QMimeData data;
    data.setText(text);
    const QPoint at = target->rect().center();
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    QDragMoveEvent move(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &move);
    QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &drop);
}

// One key press per code point, carrying that code point as its text.
void typeText(QWidget* target, const QString& text)
{
    // Splitting by code point keeps a surrogate pair together, so an astral character arrives as
    // one key event instead of two halves.
    for (const char32_t c : text.toUcs4()) {
        const QString one = QString::fromUcs4(&c, 1);
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, one);
        QApplication::sendEvent(target, &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, one);
        QApplication::sendEvent(target, &release);
    }
}

// True when any pixel in the row is darker than the threshold on the 0 to 255 grey scale, that is,
// when dark text was drawn across a light background in that row.
bool hasInk(const QImage& image, int row, int threshold = 160)
{
    for (int x = 0; x < image.width(); ++x) {
        if (qGray(image.pixel(x, row)) < threshold) {
            return true;
        }
    }
    return false;
}

// Maps the widget's origin into the ancestor's coordinates and keeps the widget's size, giving its
// rectangle relative to the ancestor.
QRect geometryIn(QWidget* widget, QWidget* ancestor)
{
    return QRect(widget->mapTo(ancestor, QPoint(0, 0)), widget->size());
}

}  // namespace

// Each test presents a fresh dialog on the shared root and has the fixture settle or advance time
// to run animations. Most tests dismiss their dialog without animation, so none stays presented
// into the next test.
class DialogsImageAlertTest : public QObject {
    Q_OBJECT
    ui::test::UiTest fixture;
    Root* root = nullptr;

    // The flash after a blank confirmation is watched through the field's QPalette::Base colour.
    QColor fieldBackground(ImageAlertDialog* dialog)
    {
        return dialog->dialogViewController()->dialogView()->textField()->palette().color(QPalette::Base);
    }

private slots:
    // Besides installing root, the window is made key and visible; the focus checks further down
    // need a shown window.
    void initTestCase()
    {
        fixture.setUpProgram();
        root = new Root;
        Screen::main()->applicationWindow()->setRootViewController(root);
        Screen::main()->applicationWindow()->makeKeyAndVisible();
    }
    void init()
    {
        fixture.setUpTest();
        // The clipboard is emptied before each test and data row, so a paste can never pick up
        // text left over from an earlier one.
        QGuiApplication::clipboard()->clear();
    }
    void cleanup() { fixture.tearDownTest(); }

    // ---- confirming ---------------------------------------------------------------------------

    void blankTextFlashesTheFieldAndKeepsTheDialog()
    {
        QStringList log;
        Delegate delegate(&log);
        ImageAlertDialog* dialog = promptDialog(&log);
        dialog->setDelegate(&delegate);
        dialog->setTextFieldText(QStringLiteral(" \t  "));
        root->present(dialog, true);
        fixture.settle();
        const QColor resting = fieldBackground(dialog);
        // The resting colour must differ from red, otherwise the peak check below would pass
        // without any flash.
        QVERIFY(resting != QColor(Qt::red));

        QTest::mouseClick(buttonWithID(dialog, 1), Qt::LeftButton);
        fixture.advance(125);
        const QColor halfway = fieldBackground(dialog);
        // At 125 ms the colour is on its way to red: red has not dropped (one step of rounding is
        // allowed) and green has already fallen.
        QVERIFY2(halfway.red() > resting.red() - 1 && halfway.green() < resting.green(), qPrintable(halfway.name()));
        fixture.advance(125);
        QCOMPARE(fieldBackground(dialog), QColor(255, 0, 0));  // there at 0.25 s
        fixture.advance(125);
        QVERIFY(fieldBackground(dialog) != QColor(255, 0, 0));
        fixture.advance(125);
        QCOMPARE(fieldBackground(dialog), resting);  // and back at 0.5 s
        fixture.settle();
        QCOMPARE(fieldBackground(dialog), resting);
        QVERIFY(Presenter::shared().isPresented(dialog));
        // An empty log means neither the delegate nor Continue's action ran.
        QVERIFY(log.isEmpty());

        // Cancel still closes it, without a word to the delegate.
        QTest::mouseClick(buttonWithID(dialog, 0), Qt::LeftButton);
        fixture.settle();
        QVERIFY(!Presenter::shared().isPresented(dialog));
        QCOMPARE(log, QStringList{"cancel action"});
    }

    // Confirms at 0 ms, again at 150 ms while the first flash is running, and once more at 450 ms.
    // Whatever colour a flash starts from, the field has to end at its resting colour and not at a
    // mid-flash shade.
    void aSecondBlankConfirmationMidFlashStillEndsAtTheFieldsColour()
    {
        QStringList log;
        ImageAlertDialog* dialog = promptDialog(&log);
        root->present(dialog, true);
        fixture.settle();
        const QColor resting = fieldBackground(dialog);
        OvercardButton* confirm = buttonWithID(dialog, 1);
        QTest::mouseClick(confirm, Qt::LeftButton);
        fixture.advance(150);
        QTest::mouseClick(confirm, Qt::LeftButton);
        fixture.advance(300);
        QTest::mouseClick(confirm, Qt::LeftButton);
        fixture.settle();
        QCOMPARE(fieldBackground(dialog), resting);
        QVERIFY(Presenter::shared().isPresented(dialog));
        dialog->dismiss(false);
    }

    void trimmedTextReachesTheDelegateAfterTheDialogHasGoneThenTheAction()
    {
        QStringList log;
        Delegate delegate(&log);
        ImageAlertDialog* dialog = promptDialog(&log);
        dialog->setDelegate(&delegate);
        dialog->setTag(10);
        dialog->setTextFieldText(QStringLiteral("  report 1  "));
        // The getter returns the trimmed text, while the field itself still holds the spaces.
        QCOMPARE(dialog->getTextFieldText(), QStringLiteral("report 1"));
        QCOMPARE(dialog->dialogViewController()->dialogView()->textField()->text(), QStringLiteral("  report 1  "));
        root->present(dialog, true);
        fixture.settle();
        QTest::mouseClick(buttonWithID(dialog, 1), Qt::LeftButton);
        // The click only starts the dismissal; neither the delegate nor the action has run yet.
        QVERIFY(log.isEmpty());  // nothing before the dismissal has run
        fixture.settle();
        // The delegate comes first, after the dialog is already gone, and the action follows. The
        // data list holds two entries: the tag and the text.
        QCOMPARE(log, (QStringList{"delegate 10 [report 1] gone", "continue action"}));
        QCOMPARE(delegate.lastDialog, dialog);
        QCOMPARE(delegate.count, 2);
    }

    void returnConfirmsAndEscapeCancels()
    {
        QStringList log;
        Delegate delegate(&log);
        ImageAlertDialog* dialog = promptDialog(&log);
        dialog->setDelegate(&delegate);
        root->present(dialog, true);
        fixture.settle();
        TextField* field = dialog->dialogViewController()->dialogView()->textField();
        QVERIFY(field->hasFocus());  // the prompt takes the keyboard as it opens
        QTest::keyClicks(field, QStringLiteral("name"));
        QTest::keyClick(field, Qt::Key_Return);
        fixture.settle();
        // Return confirms just as Continue does. The tag was never set, so it reads -1.
        QCOMPARE(log, (QStringList{"delegate -1 [name] gone", "continue action"}));

        log.clear();
        ImageAlertDialog* second = promptDialog(&log);
        second->setDelegate(&delegate);
        root->present(second, true);
        fixture.settle();
        QTest::keyClicks(second->dialogViewController()->dialogView()->textField(), QStringLiteral("x"));
        QTest::keyClick(second->dialogViewController()->dialogView()->textField(), Qt::Key_Escape);
        fixture.settle();
        // Escape cancels: only Cancel's action runs and the delegate hears nothing, even though
        // the field held "x".
        QCOMPARE(log, QStringList{"cancel action"});
    }

    // A prefilled name is selected as the field takes the focus: typing replaces it, an arrow
    // key, Home or End keeps it and moves the cursor.
    void aPrefilledNameIsSelectedWhenTheFieldTakesTheFocus_data()
    {
        QTest::addColumn<int>("key");  // 0: none
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("result");
        QTest::newRow("typing replaces it") << 0 << "holiday" << "holiday";
        // A worked case: the name has 14 characters and the cursor rests at its end under the
        // selection. Right keeps it at 14, so "-2" is appended.
        QTest::newRow("Right keeps it, typing appends") << int(Qt::Key_Right) << "-2" << "autumn-800x600-2";
        // Left moves the cursor from 14 to 13, so "x" goes in before the last "0".
        QTest::newRow("Left keeps it") << int(Qt::Key_Left) << "x" << "autumn-800x60x0";
        QTest::newRow("Home keeps it, typing goes before") << int(Qt::Key_Home) << "my " << "my autumn-800x600";
        QTest::newRow("End keeps it") << int(Qt::Key_End) << "x" << "autumn-800x600x";
    }
    void aPrefilledNameIsSelectedWhenTheFieldTakesTheFocus()
    {
        QFETCH(int, key);
        QFETCH(QString, typed);
        QFETCH(QString, result);
        QStringList log;
        ImageAlertDialog* dialog = promptDialog(&log);
        dialog->setTextFieldText(QStringLiteral("autumn-800x600"));
        // The filter is on, so typing goes through it; none of the typed characters are refused.
        dialog->setTextFieldFilterWithChars(fileNameCharacters, false);
        root->present(dialog, true);
        fixture.settle();
        TextField* field = dialog->dialogViewController()->dialogView()->textField();
        QVERIFY(field->hasFocus());
        QCOMPARE(field->selectedText(), QStringLiteral("autumn-800x600"));
        if (key != 0) {
            QTest::keyClick(field, Qt::Key(key));
            QCOMPARE(field->text(), QStringLiteral("autumn-800x600"));
            QVERIFY(!field->hasSelectedText());
        }
        QTest::keyClicks(field, typed);
        QCOMPARE(field->text(), result);
        // The getter always matches the trimmed field text.
        QCOMPARE(dialog->getTextFieldText(), result.trimmed());
        dialog->dismiss(false);
        fixture.settle();
    }

    // The delegate is destroyed 50 ms into the dismissal. The dialog's delegate pointer must then
    // read null, and only the button's action runs.
    void aDelegateGoneBeforeTheDismissalEndsIsNotCalled()
    {
        QStringList log;
        auto* delegate = new Delegate(&log);
        ImageAlertDialog* dialog = promptDialog(&log);
        dialog->setDelegate(delegate);
        dialog->setTextFieldText(QStringLiteral("name"));
        root->present(dialog, true);
        fixture.settle();
        QTest::mouseClick(buttonWithID(dialog, 1), Qt::LeftButton);
        fixture.advance(50);
        delete delegate;
        QCOMPARE(dialog->delegate(), nullptr);
        fixture.settle();
        QCOMPARE(log, QStringList{"continue action"});
    }

    // A dialog without a text field calls only the button's action, even when a delegate is set.
    void aMessageDialogNeverCallsItsDelegate()
    {
        QStringList log;
        Delegate delegate(&log);
        auto* dialog = new ImageAlertDialog(QStringLiteral("Error"), QStringLiteral("Something failed"),
                                            namedImage(QStringLiteral("Cancel-Large.png")), 0, 3, false);
        dialog->addButton(new DefaultButton(QStringLiteral("OK"), 40, true, 1, [&log] { log << "ok action"; }));
        dialog->setDelegate(&delegate);
        QVERIFY(!dialog->useTextField());
        root->present(dialog, true);
        fixture.settle();
        QTest::mouseClick(buttonWithID(dialog, 1), Qt::LeftButton);
        fixture.settle();
        QCOMPARE(log, QStringList{"ok action"});
        QVERIFY(!Presenter::shared().isPresented(dialog));
    }

    void tagStartsAtMinusOne()
    {
        QStringList log;
        Delegate delegate(&log);
        ImageAlertDialog* dialog = promptDialog(&log);
        QCOMPARE(dialog->tag(), -1LL);
        dialog->setDelegate(&delegate);
        dialog->setTextFieldText(QStringLiteral("a"));
        root->present(dialog, true);
        fixture.settle();
        QTest::mouseClick(buttonWithID(dialog, 1), Qt::LeftButton);
        fixture.settle();
        QCOMPARE(log.value(0), QStringLiteral("delegate -1 [a] gone"));
    }

    // ---- the input filter ---------------------------------------------------------------------

    void filterOnEveryInputPath_data()
    {
        // positive true means only the filter's characters are allowed, false means they are
        // refused. accepted says whether the whole inserted text gets in.
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("filter");
        QTest::addColumn<bool>("positive");
        QTest::addColumn<QString>("inserted");
        QTest::addColumn<bool>("accepted");
        struct Case {
            const char* name;
            QString filter;
            bool positive;
            QString inserted;
            bool accepted;
        };
        const QList<Case> cases{
            {"slash refused", fileNameCharacters, false, QStringLiteral("/"), false},
            {"backslash refused", fileNameCharacters, false, QStringLiteral("\\"), false},
            {"letter accepted", fileNameCharacters, false, QStringLiteral("x"), true},
            {"letter slash letter refused", fileNameCharacters, false, QStringLiteral("a/b"), false},
            {"letters and spaces accepted", fileNameCharacters, false, QStringLiteral("my notes"), true},
            {"two digits accepted", digits, true, QStringLiteral("42"), true},
            {"digit then letter refused", digits, true, QStringLiteral("4x"), false},
            {"letter refused by digits", digits, true, QStringLiteral("x"), false},
            // Compared as code points: U+1F603 shares only its high surrogate with U+1F600.
            {"other astral character accepted", fileNameCharacters + grinning, false, smiley, true},
            {"filtered astral character refused", fileNameCharacters + grinning, false, grinning, false},
            {"astral character of a positive filter", digits + grinning, true, grinning + QStringLiteral("7"), true},
            {"astral character outside a positive filter", digits + grinning, true, smiley, false},
        };
        // Each of the twelve cases runs once per input path, six paths in all, giving 72 rows.
        for (const char* path : {"keys", "input method", "ctrl+v", "context menu", "middle click", "drop"}) {
            for (const Case& c : cases) {
                QTest::addRow("%s: %s", path, c.name)
                    << QString::fromLatin1(path) << c.filter << c.positive << c.inserted << c.accepted;
            }
        }
    }
    void filterOnEveryInputPath()
    {
        QFETCH(QString, path);
        QFETCH(QString, filter);
        QFETCH(bool, positive);
        QFETCH(QString, inserted);
        QFETCH(bool, accepted);
        QStringList log;
        ImageAlertDialog* dialog = promptDialog(&log);
        dialog->setTextFieldFilterWithChars(filter, positive);
        root->present(dialog, true);
        fixture.settle();
        TextField* field = dialog->dialogViewController()->dialogView()->textField();
        field->setFocus();
        QClipboard* clipboard = QGuiApplication::clipboard();
        // Typing judges each key's character on its own; the other paths the text as a whole.
        QString expected = accepted ? inserted : QString();
        if (path == QLatin1String("keys")) {
            // For typing, the expected text is rebuilt by asking the view's filter about each code
            // point alone. For example, "a/b" under the file-name filter yields "ab", and "4x"
            // under digits yields "4".
            typeText(field, inserted);
            QString typed;
            ImageAlertDialogView* view = dialog->dialogViewController()->dialogView();
            for (const char32_t c : inserted.toUcs4()) {
                const QString one = QString::fromUcs4(&c, 1);
                if (view->textFieldShouldChangeCharacters(field, 0, 0, one)) {
                    typed += one;
                }
            }
            expected = typed;
        } else if (path == QLatin1String("input method")) {
            // A commit string with no preedit, as an input method sends when composition ends.
            QInputMethodEvent commit;
            commit.setCommitString(inserted);
            QApplication::sendEvent(field, &commit);
        } else if (path == QLatin1String("ctrl+v")) {
            clipboard->setText(inserted);
            QTest::keyClick(field, Qt::Key_V, Qt::ControlModifier);
        } else if (path == QLatin1String("context menu")) {
            clipboard->setText(inserted);
            QContextMenuEvent menuEvent(QContextMenuEvent::Mouse, field->rect().center(),
                                        field->mapToGlobal(field->rect().center()));
            QApplication::sendEvent(field, &menuEvent);
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            QVERIFY(menu != nullptr);
            QAction* paste = nullptr;
            // Qt 6.4 names none of the line edit's actions: the paste action is the one that shows
            // the paste shortcut.
            const QString shortcut = QKeySequence(QKeySequence::Paste).toString(QKeySequence::NativeText);
            for (QAction* a : menu->actions()) {
                // Each action's text ends in a tab and the native paste shortcut; the last match
                // is kept.
                if (a->text().endsWith(QLatin1Char('\t') + shortcut)) {
                    paste = a;
                }
            }
            QVERIFY(paste != nullptr);
            paste->trigger();
            // The menu is closed so that it cannot take the input of later rows.
            menu->close();
        } else if (path == QLatin1String("middle click")) {
            // The selection clipboard exists only on some platforms. The dialog is dismissed
            // before skipping, so the skipped row leaves nothing presented.
            if (!clipboard->supportsSelection()) {
                dialog->dismiss(false);
                QSKIP("this platform has no selection to paste with the middle button");
            }
            clipboard->setText(inserted, QClipboard::Selection);
            QTest::mouseClick(field, Qt::MiddleButton, Qt::NoModifier, field->rect().center());
        } else if (path == QLatin1String("drop")) {
            dropText(field, inserted);
        }
        QCOMPARE(field->text(), expected);
        dialog->dismiss(false);
    }

    void deletionsAndEditsAroundAPrefilledFilteredCharacter()
    {
        QStringList log;
        ImageAlertDialog* dialog = promptDialog(&log);
        // This text never passes the filter, which only judges text that is inserted.
        dialog->setTextFieldText(QStringLiteral("a/b"));  // from code: never judged
        dialog->setTextFieldFilterWithChars(fileNameCharacters, false);
        root->present(dialog, true);
        fixture.settle();
        TextField* field = dialog->dialogViewController()->dialogView()->textField();
        field->setFocus();
        // The cursor goes after "b", at position 3, the end of the text.
        field->setCursorPosition(3);
        QTest::keyClicks(field, QStringLiteral("c"));  // the field's other characters do not count
        QCOMPARE(field->text(), QStringLiteral("a/bc"));
        QTest::keyClick(field, Qt::Key_Backspace);
        QTest::keyClick(field, Qt::Key_Backspace);
        // Two backspaces remove "c" and then "b". Deletions are allowed even next to the "/" the
        // filter would refuse.
        QCOMPARE(field->text(), QStringLiteral("a/"));
        QTest::keyClicks(field, QStringLiteral("?"));
        // "?" is refused, so the text stays as it was.
        QCOMPARE(field->text(), QStringLiteral("a/"));
        field->selectAll();
        QTest::keyClick(field, Qt::Key_Delete);
        // Replacing the whole text with nothing is allowed, "/" included.
        QCOMPARE(field->text(), QString());

        // An empty replacement passes a positive filter too.
        dialog->setTextFieldFilterWithChars(digits, true);
        ImageAlertDialogView* view = dialog->dialogViewController()->dialogView();
        // The view is asked about replacing one character at position 0 with empty text under the
        // digit filter.
        QVERIFY(view->textFieldShouldChangeCharacters(field, 0, 1, QString()));
        QTest::keyClicks(field, QStringLiteral("12"));
        QTest::keyClick(field, Qt::Key_Backspace);
        // Under the positive filter, Backspace removes the "2".
        QCOMPARE(field->text(), QStringLiteral("1"));
        dialog->dismiss(false);
    }

    // ---- layout -------------------------------------------------------------------------------

    void layoutWithoutImage()
    {
        QStringList log;
        ImageAlertDialog* dialog = promptDialog(&log);
        root->present(dialog, true);
        fixture.settle();
        ImageAlertDialogView* view = dialog->dialogViewController()->dialogView();
        const int w = view->width();
        QVERIFY(w > 200);
        QVERIFY(!view->imageView()->isVisible());
        // Numbers traced: a 10-point side margin and a 68-point title line at the top.
        QCOMPARE(geometryIn(view->titleLine(), view), QRect(10, 0, w - 20, 68));
        // The title label is 20 high at y 24, so 24 + 20 + 24 = 68 centres it in the line.
        QCOMPARE(geometryIn(view->titleLabel(), view), QRect(10, 24, w - 20, 20));  // over the full line
        // Every dialog's title starts at the left of its line, with an icon or without.
        QCOMPARE(view->titleLabel()->alignment(), Qt::AlignLeft | Qt::AlignVCenter);
        // A one-point full-width delimiter sits right under the title line, at y 68.
        QCOMPARE(geometryIn(view->delimiter(), view), QRect(0, 68, w, 1));
        const QRect message = geometryIn(view->messageLabel(), view);
        // The message starts at 79, that is 68 + 1 + 10.
        QCOMPARE(message.topLeft(), QPoint(10, 79));
        QCOMPARE(message.width(), w - 20);
        QVERIFY(message.height() > 10);
        const QRect field = geometryIn(view->textField(), view);
        // The field sits 10 points under the message, and the view ends 20 points under the field.
        QCOMPARE(field.top(), message.bottom() + 1 + 10);
        QCOMPARE(field.left(), 10);
        QCOMPARE(field.width(), w - 20);
        QCOMPARE(view->height(), field.bottom() + 1 + 20);
        QCOMPARE(Layer::of(view->delimiter())->backgroundColor(), namedColor(QStringLiteral("DialogSeparator")));
        dialog->dismiss(false);
    }

    void layoutWithImage()
    {
        auto* dialog = new ImageAlertDialog(QStringLiteral("Error"), QStringLiteral("Something failed"),
                                            namedImage(QStringLiteral("Cancel-Large.png")), 0, 3, false);
        dialog->addButton(new DefaultButton(QStringLiteral("OK"), 40, true, 1, {}));
        root->present(dialog, true);
        fixture.settle();
        ImageAlertDialogView* view = dialog->dialogViewController()->dialogView();
        const int w = view->width();
        const QRect icon = geometryIn(view->imageView(), view->titleLine());
        // The icon's y of 10 is (68 - 48) / 2.
        QCOMPARE(icon, QRect(0, 10, 48, 48));  // 48 high at the left, centred in the 68-point line
        QCOMPARE(view->imageView()->pixmap().deviceIndependentSize(), QSizeF(48, 48));
        const QRect title = geometryIn(view->titleLabel(), view->titleLine());
        // The title starts 10 points right of the icon, and its vertical centre matches the
        // icon's.
        QCOMPARE(title.left(), icon.right() + 1 + 10);
        QCOMPARE(title.height(), 20);
        QCOMPARE(title.center().y(), icon.center().y());
        QVERIFY(view->titleLabel()->alignment() & Qt::AlignLeft);
        QVERIFY(!view->textField()->isVisible());
        const QRect message = geometryIn(view->messageLabel(), view);
        QCOMPARE(message.top(), 79);
        // Without a field, the view ends 20 points under the message.
        QCOMPARE(view->height(), message.bottom() + 1 + 20);
        QCOMPARE(view->width(), w);
        dialog->dismiss(false);
    }

    // A title wider than its line wraps, centred in the 68-point title line, so every word shows;
    // only a title longer than the title line itself is cut, to that line.
    void aLongTitleWrapsWithinTheTitleLine()
    {
        QStringList log;
        const QString title = QStringLiteral("HHHHHH HHHHHH HHHHHH HHHHHH HHHHHH");
        ImageAlertDialog* dialog = promptDialog(&log, title);
        root->present(dialog, true);
        fixture.settle();
        ImageAlertDialogView* view = dialog->dialogViewController()->dialogView();
        QLabel* label = view->titleLabel();
        QCOMPARE(label->text(), title);
        // The title must be wider than the label, or the wrapping checks prove nothing.
        QVERIFY2(QFontMetrics(label->font()).horizontalAdvance(title) > label->width(), "the title needs two lines");
        const QRect place = geometryIn(label, view->titleLine());
        // The label is exactly as tall as its text needs at its width, and taller than two
        // ascents, so it holds at least two lines.
        QCOMPARE(place.height(), label->heightForWidth(label->width()));
        QVERIFY(place.height() > 2 * QFontMetrics(label->font()).ascent());
        QVERIFY(place.top() >= 0 && place.bottom() < 68);
        // In the middle of its line, moved by less than a line's room above its letters.
        QVERIFY(std::abs(place.center().y() - 34) <= 3);
        // Ink in the upper and in the lower half: both lines are drawn.
        const QImage shot = label->grab().toImage();
        // True when any row in [from, to) of the grabbed label holds dark ink.
        const auto inkIn = [&shot](int from, int to) {
            for (int row = from; row < to; ++row) {
                if (hasInk(shot, row)) {
                    return true;
                }
            }
            return false;
        };
        QVERIFY(inkIn(0, shot.height() / 2));
        QVERIFY(inkIn(shot.height() / 2, shot.height()));
        dialog->dismiss(false);
        fixture.settle();

        // Five copies of the title joined by single spaces, long enough to need more height than
        // 68 points.
        const QString endless = QString(title + QLatin1Char(' ')).repeated(5).trimmed();
        dialog = promptDialog(&log, endless);
        root->present(dialog, true);
        fixture.settle();
        // A title longer than the line's fixed height: the line grows with it, keeping the
        // margins above and below, and the whole title shows.
        label = dialog->dialogViewController()->dialogView()->titleLabel();
        QWidget* line = dialog->dialogViewController()->dialogView()->titleLine();
        const QRect whole = geometryIn(label, line);
        QCOMPARE(whole.height(), label->heightForWidth(label->width()));
        QVERIFY(line->height() > 68);
        // At least 6 points stay free above and below the label inside the grown line.
        QVERIFY2(whole.top() >= 6 && line->height() - 1 - whole.bottom() >= 6,
                 qPrintable(QStringLiteral("%1 %2 %3").arg(whole.top()).arg(whole.bottom()).arg(line->height())));
        // The delimiter moves down with the grown line and starts where the line ends.
        QCOMPARE(geometryIn(dialog->dialogViewController()->dialogView()->delimiter(),
                            dialog->dialogViewController()->dialogView()).y(),
                 line->height());
        dialog->dismiss(false);
    }

    // ---- fonts and colours --------------------------------------------------------------------

    void titleAndMessageColours()
    {
        // The prompt is inspected without ever being presented and is then deleted directly.
        QStringList log;
        ImageAlertDialog* prompt = promptDialog(&log);
        ImageAlertDialogViewController* content = prompt->dialogViewController();
        // One title style: the named colour, as a message dialog's.
        QCOMPARE(content->titleColor(), namedColor(QStringLiteral("DialogTitle")));
        QCOMPARE(content->titleFont().bold(), true);
        QCOMPARE(pointsOf(content->titleFont()), 18.0);
        QCOMPARE(pointsOf(content->messageFont()), 15.0);
        delete prompt;

        auto* message = new ImageAlertDialog(QStringLiteral("Title"), QStringLiteral("Text"), QImage(), 0, 3, false);
        QCOMPARE(message->dialogViewController()->titleColor(), namedColor(QStringLiteral("DialogTitle")));
        QCOMPARE(message->dialogViewController()->messageColor(), namedColor(QStringLiteral("DialogMessage")));
        delete message;
    }

    // A message colour of pure blue must replace even the inline green. Any pixel whose green
    // beats both other channels by more than 40 fails the test, and more than 20 strongly blue
    // pixels must show.
    void aMessageColourRecoloursInlineColoursToo()
    {
        auto* dialog = new ImageAlertDialog(QStringLiteral("Title"),
                                            QStringLiteral("<b>IIIIIIII</b> <font color='#00ff00'>IIIIIIII</font>"),
                                            QImage(), 0, 3, false);
        dialog->addButton(new DefaultButton(QStringLiteral("OK"), 40, true, 1, {}));
        dialog->dialogViewController()->setMessageColor(QColor(0, 0, 255));
        root->present(dialog, true);
        fixture.settle();
        const QImage shot = dialog->dialogViewController()->dialogView()->messageLabel()->grab().toImage();
        int blue = 0;
        for (int y = 0; y < shot.height(); ++y) {
            for (int x = 0; x < shot.width(); ++x) {
                const QColor c = shot.pixelColor(x, y);
                QVERIFY2(!(c.green() > c.blue() + 40 && c.green() > c.red() + 40), "inline green kept");
                blue += c.blue() > 200 && c.red() < 120 && c.green() < 120;
            }
        }
        QVERIFY(blue > 20);
        dialog->dismiss(false);
    }

    // ---- the message's HTML -------------------------------------------------------------------

    void fontSizeFourPointFiveIsReadAsFour()
    {
        const auto markup = [](const QString& size) {
            return QStringLiteral("<font face='arial' size='%1' color='#303030'>Hello <b>world</b></font>").arg(size);
        };
        // A fractional legacy size of 4.5 must parse exactly like size 4.
        const auto legacy = htmlAttributedString(markup(QStringLiteral("4.5")));
        const auto four = htmlAttributedString(markup(QStringLiteral("4")));
        QVERIFY(legacy && four);
        QCOMPARE(legacy->toHtml(), four->toHtml());
        QTextCursor cursor(legacy.get());
        cursor.movePosition(QTextCursor::NextCharacter);
        // An adjustment of 1 is one step above the HTML default size of 3.
        QCOMPARE(cursor.charFormat().intProperty(QTextFormat::FontSizeAdjustment), 1);  // size 4: one step up
        // Read as it stands, Qt would have taken a far smaller size.
        QTextDocument plain;
        plain.setHtml(markup(QStringLiteral("4.5")));
        QVERIFY(plain.toHtml() != four->toHtml());

        // The dialog's message label shows it so.
        auto* dialog = new ImageAlertDialog(QStringLiteral("T"), QStringLiteral("Hello <b>world</b>"), QImage(), 0, 3,
                                            false);
        // Even a message with no font tag gets the same one-step-up size in the label's document.
        HtmlDocument* shown = dialog->dialogViewController()->dialogView()->messageLabel()->document();
        QTextCursor first(shown);
        first.movePosition(QTextCursor::NextCharacter);
        QCOMPARE(first.charFormat().intProperty(QTextFormat::FontSizeAdjustment), 1);
        delete dialog;
    }

    void imagesInTheMessageAreNeverLoaded()
    {
        // A solid green picture is written to a temporary folder. It is then referred to three
        // ways: by absolute path, by file URL, and by bare name, with the current folder set to
        // the temporary folder so the bare name could resolve too.
        QTemporaryDir dir;
        QImage green(40, 40, QImage::Format_RGB32);
        green.fill(QColor(0, 255, 0));
        const QString path = dir.filePath(QStringLiteral("picture.png"));
        QVERIFY(green.save(path));
        const QString message = QStringLiteral("File: <img src='%1'> <img src='%2'> <img src='%3'>")
                                    .arg(path, QUrl::fromLocalFile(path).toString(), QStringLiteral("picture.png"));
        const QString previous = QDir::currentPath();
        QDir::setCurrent(dir.path());
        auto* dialog = new ImageAlertDialog(QStringLiteral("Error"), message, QImage(), 0, 3, false);
        dialog->addButton(new DefaultButton(QStringLiteral("OK"), 40, true, 1, {}));
        root->present(dialog, true);
        fixture.settle();
        HtmlMessageLabel* label = dialog->dialogViewController()->dialogView()->messageLabel();
        const QImage shot = label->grab().toImage();
        // Any clearly green pixel in the grabbed label means the picture was drawn.
        for (int y = 0; y < shot.height(); ++y) {
            for (int x = 0; x < shot.width(); ++x) {
                const QColor c = shot.pixelColor(x, y);
                if (c.green() > 200 && c.red() < 80 && c.blue() < 80) {
                    QFAIL(qPrintable(QStringLiteral("the picture shows at (%1, %2)").arg(x).arg(y)));
                }
            }
        }
        // The document's image resource for each of the three references must not be the green
        // picture.
        for (const QString& src : {path, QUrl::fromLocalFile(path).toString(), QStringLiteral("picture.png")}) {
            const QVariant r = label->document()->resource(QTextDocument::ImageResource, QUrl(src));
            QVERIFY(r.value<QImage>() != green);
        }
        dialog->dismiss(false);
        // The previous current folder is restored.
        QDir::setCurrent(previous);
    }
};

QTEST_MAIN(DialogsImageAlertTest)
#include "tst_dialogs_imagealert.moc"
