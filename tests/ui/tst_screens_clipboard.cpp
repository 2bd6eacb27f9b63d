// Every road by which the program puts a text on the clipboard, on the real main screen: the
// text lands as an ordinary text/plain, and beside it the entry "x-kde-passwordManagerHint" =
// "secret" that tells the desktop's clipboard managers to keep no history of it.

#include "tests/ui/support/ScreenTest.h"
#include "tests/ui/support/UiTest.h"
#include "ui/platform/Pasteboard.h"
#include "ui/platform/Presenter.h"
#include "ui/platform/Screen.h"
#include "ui/platform/TextField.h"
#include "ui/platform/TextView.h"
#include "ui/platform/UserDefaults.h"
#include "ui/screens/main/FirstViewController.h"

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QMimeData>
#include <QTest>
#include <QTextBrowser>

using namespace ui::platform;
using namespace ui::screens;

namespace {

// Checked two ways below, listed among the formats and holding exactly the bytes "secret", so a
// copy that sets only the text fails even when the text itself matches.
const QString hintFormat = QStringLiteral("x-kde-passwordManagerHint");

}  // namespace

// Each row of the data table takes one road to the clipboard on a freshly built main screen; the
// clipboard is emptied on both sides of a row, so a hint left by one row cannot pass the next.
class ScreensClipboardTest : public QObject {
    Q_OBJECT
    ui::test::UiTest fixture;
    FirstViewController* screen = nullptr;

    // Searches every widget under the screen's view by object name; a missing name or a wrong type
    // gives null, which is why callers verify what comes back.
    template <typename T>
    T* child(const char* name) const
    {
        return screen->view()->findChild<T*>(QLatin1String(name));
    }

    // Settling after the click lets the screen finish what the click started before the clipboard
    // is read; a failed QVERIFY here returns from this helper only.
    void click(QAbstractButton* button)
    {
        QVERIFY(button != nullptr);
        QTest::mouseClick(button, Qt::LeftButton);
        fixture.settle();
    }

private slots:
    void initTestCase()
    {
        fixture.setUpProgram();
    }
    void init()
    {
        fixture.setUpTest();
        // Emptied before the screen exists, so whatever a row finds on the clipboard was put there
        // by its own road.
        QGuiApplication::clipboard()->clear();
        screen = new FirstViewController(ChildScreens::real());
        screen->view();  // loaded: the session's password shows on its button
        // The encrypted road needs a password in place to encrypt with, so it is sent before the
        // screen is shown.
        screen->sendPassword(nullptr, QStringLiteral("correct horse battery"));
        Screen::main()->applicationWindow()->setRootViewController(screen);
        fixture.settle();
    }
    void cleanup()
    {
        // Torn down before the screen is deleted, then the clipboard is emptied again so neither
        // text nor hint outlives the test.
        fixture.tearDownTest();
        ui::test::deleteRoot(screen);
        QGuiApplication::clipboard()->clear();
    }

    // The last two rows copy from widgets the test makes itself, a TextField and a plain
    // QLineEdit, and still demand the hint.
    void everyCopyCarriesTheHint_data()
    {
        QTest::addColumn<QString>("road");
        for (const char* road : {"plain Copy button", "encrypted Copy button", "share sheet's Copy", "text area Ctrl+C",
                                 "text area Ctrl+X", "text area menu's Copy", "text field Ctrl+C", "any other widget"}) {
            QTest::newRow(road) << QString::fromLatin1(road);
        }
    }
    void everyCopyCarriesTheHint()
    {
        QFETCH(QString, road);
        // Accents and a snowman, so the raw text/plain bytes compare equal only when they decode
        // as UTF-8.
        const QString text = QStringLiteral("Meet at noon, \u00e0 bient\u00f4t \u2603");
        auto* plain = child<TextView>("decryptedTextView");
        QVERIFY(plain != nullptr);
        plain->setText(text);
        // Only the encrypted road replaces this, with whatever encryption put into the encrypted
        // area.
        QString expected = text;
        QWidget* other = nullptr;
        if (road == QLatin1String("plain Copy button")) {
            click(child<QAbstractButton>("shareDecButton"));
        } else if (road == QLatin1String("encrypted Copy button")) {
            click(child<QAbstractButton>("encryptButton"));
            // Encryption is polled for, up to 60 s, until the encrypted area is filled.
            QTRY_VERIFY_WITH_TIMEOUT(!child<TextView>("encryptedTextView")->text().isEmpty(), 60000);
            expected = child<TextView>("encryptedTextView")->text();
            click(child<QAbstractButton>("shareEncButton"));
        } else if (road == QLatin1String("share sheet's Copy")) {
            // With this setting on, the plain Copy button opens the share sheet; its copyButton is
            // then sought under the main screen rather than the view.
            UserDefaults::standard().setBool(QStringLiteral("sharebutton_key"), true);
            fixture.settle();
            click(child<QAbstractButton>("shareDecButton"));
            auto* copy = Screen::main()->findChild<QAbstractButton*>(QStringLiteral("copyButton"));
            QVERIFY2(copy != nullptr && copy->isVisible(), "no share sheet");
            click(copy);
        } else if (road.startsWith(QLatin1String("text area"))) {
            // Focus and a full selection make the shortcut act on the whole text; Cut also empties
            // the area, but only the clipboard is checked.
            plain->setFocus(Qt::MouseFocusReason);
            plain->selectAll();
            if (road.endsWith(QLatin1String("Ctrl+C"))) {
                QTest::keySequence(plain, QKeySequence::Copy);
            } else if (road.endsWith(QLatin1String("Ctrl+X"))) {
                QTest::keySequence(plain, QKeySequence::Cut);
            } else {
                plain->copy();  // what the context menu's Copy calls
            }
            fixture.settle();
        } else if (road == QLatin1String("text field Ctrl+C")) {
            auto* field = new TextField(screen->view());
            other = field;
            field->setText(text);
            field->show();
            field->setFocus(Qt::MouseFocusReason);
            field->selectAll();
            QTest::keySequence(field, QKeySequence::Copy);
        } else {
            auto* edit = new QLineEdit(screen->view());
            other = edit;
            edit->setText(text);
            edit->selectAll();
            edit->copy();
        }
        const QMimeData* data = QGuiApplication::clipboard()->mimeData(QClipboard::Clipboard);
        QVERIFY(data != nullptr);
        QVERIFY2(data->hasText(), qPrintable(data->formats().join(u' ')));
        QCOMPARE(data->text(), expected);
        // Compared apart from text(), so the stored format itself must hold the text.
        QCOMPARE(QString::fromUtf8(data->data(QStringLiteral("text/plain"))), expected);
        QVERIFY2(data->hasFormat(hintFormat), qPrintable(data->formats().join(u' ')));
        QCOMPARE(data->data(hintFormat), QByteArray("secret"));
        // A paste reads the text alone.
        QCOMPARE(Pasteboard::general().string(), expected);
        delete other;
    }

    // The secure field gives nothing to the clipboard, hint or not.
    void secureFieldCopiesNothing()
    {
        TextField field(screen->view());
        field.setSecureTextEntry(true);
        field.setText(QStringLiteral("hunter2"));
        field.show();
        field.setFocus(Qt::MouseFocusReason);
        field.selectAll();
        QTest::keySequence(&field, QKeySequence::Copy);
        const QMimeData* data = QGuiApplication::clipboard()->mimeData(QClipboard::Clipboard);
        // Passes on no data at all, data without text, or an empty text.
        QVERIFY(data == nullptr || !data->hasText() || data->text().isEmpty());
    }
};

QTEST_MAIN(ScreensClipboardTest)
#include "tst_screens_clipboard.moc"
