// The dialogs' shared helpers: a number rounded for display, and the blank-text check that keeps a
// file-name prompt open.

#include "tests/ui/support/UiTest.h"
#include "ui/dialogs/CommonHelpers.h"
#include "ui/dialogs/ImageAlertDialog.h"
#include "ui/platform/Layer.h"
#include "ui/platform/Presenter.h"
#include "ui/platform/Screen.h"
#include "ui/platform/TextField.h"
#include "ui/platform/View.h"

#include <QTest>

#include <cmath>
#include <limits>

using namespace ui::dialogs;
using namespace ui::platform;

namespace {

// A minimal view controller whose view is a bare View; the test installs one instance as the
// window's root and presents every dialog on it.
class Root : public ViewController {
public:
    void loadView() override { setView(new View); }
};

// Keeps every data list the dialog passes to its delegate, in order, so a test can count the calls
// and read the tag and text that arrived.
class Recorder : public QObject, public ImageAlertDialogDelegate {
public:
    QList<QVariantList> reports;
    void didRecieveDataFromDialogWithDialog(ImageAlertDialog*, QVariantList data) override { reports << data; }
};

}  // namespace

// root is created once for the whole run and stays the window's root controller, while the fixture
// is set up again around each test function and each data row.
class DialogsHelpersTest : public QObject {
    Q_OBJECT
    ui::test::UiTest fixture;
    Root* root = nullptr;

private slots:
    // Runs once, before any test: the program is set up first, then root is installed as the main
    // window's root controller so that every later present call has a place to show the dialog.
    void initTestCase()
    {
        fixture.setUpProgram();
        root = new Root;
        Screen::main()->applicationWindow()->setRootViewController(root);
    }
    // init and cleanup bracket every test function and every data row with the fixture's per-test
    // setup and teardown.
    void init() { fixture.setUpTest(); }
    void cleanup() { fixture.tearDownTest(); }

    // The rows state the rounding rule. Halves go away from zero (2.5 gives 3, -2.5 gives -3, -0.5
    // gives -1), and anything that rounds to zero shows as "0" without a minus sign. Whole numbers
    // near 2^52 keep their exact value. Values past the signed 64-bit range clamp to its ends, and
    // NaN of either sign shows as "0".
    void roundedForDisplay_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("shown");
        QTest::newRow("2.5 up") << 2.5 << "3";
        QTest::newRow("-2.5 away from zero") << -2.5 << "-3";
        QTest::newRow("1499.5") << 1499.5 << "1500";
        QTest::newRow("0.4") << 0.4 << "0";
        QTest::newRow("-0.5") << -0.5 << "-1";
        QTest::newRow("-1.5") << -1.5 << "-2";
        // The largest double below one half: adding 0.5 first would round it up to 1.
        QTest::newRow("0.49999999999999994") << 0.49999999999999994 << "0";
        QTest::newRow("-0.49999999999999994, no minus zero") << -0.49999999999999994 << "0";
        QTest::newRow("-0.4, no minus zero") << -0.4 << "0";
        QTest::newRow("minus zero") << -0.0 << "0";
        // 2^52 + 1: adding 0.5 first lands on 2^52 + 2.
        QTest::newRow("2^52 + 1") << 4503599627370497.0 << "4503599627370497";
        QTest::newRow("-2^52 - 1") << -4503599627370497.0 << "-4503599627370497";
        // Plain digits, never an exponent.
        QTest::newRow("1e18") << 1e18 << "1000000000000000000";
        QTest::newRow("-1e18") << -1e18 << "-1000000000000000000";
        // -2^63 is exactly representable and is itself the signed 64-bit minimum, so it passes
        // unchanged, whereas 2^63 is one past the maximum and clamps.
        QTest::newRow("-2^63 exactly") << -9223372036854775808.0 << "-9223372036854775808";
        // Outside the 64-bit range and not a number: a value rather than a fault.
        QTest::newRow("2^63 saturates") << 9223372036854775808.0 << "9223372036854775807";
        QTest::newRow("infinity saturates") << std::numeric_limits<double>::infinity() << "9223372036854775807";
        QTest::newRow("-infinity saturates") << -std::numeric_limits<double>::infinity() << "-9223372036854775808";
        QTest::newRow("NaN") << std::numeric_limits<double>::quiet_NaN() << "0";
        QTest::newRow("-NaN") << -std::numeric_limits<double>::quiet_NaN() << "0";
    }
    void roundedForDisplay()
    {
        QFETCH(double, value);
        // QTEST compares the helper's string with the current row's "shown" column.
        QTEST(CommonHelpers::getAsRoundedString(value), "shown");
    }

    // A text counts as blank when it holds only characters treated as white space, including line
    // and paragraph separators, U+0085, no-break and ideographic spaces. A null QString is blank
    // just as an empty one is.
    void blankText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("blank");
        QTest::newRow("missing") << QString() << true;
        QTest::newRow("empty") << QStringLiteral("") << true;
        QTest::newRow("spaces, tabs, line breaks") << QStringLiteral("  \t\n\r\n \t") << true;
        QTest::newRow("vertical tab, form feed") << QStringLiteral("\v\f") << true;
        QTest::newRow("U+2028 line separator") << QStringLiteral("\u2028") << true;
        QTest::newRow("U+2029 paragraph separator") << QStringLiteral("\u2029") << true;
        QTest::newRow("U+0085 next line") << QStringLiteral("\u0085") << true;
        QTest::newRow("no-break space") << QStringLiteral("\u00A0") << true;
        QTest::newRow("ideographic space") << QStringLiteral("\u3000 \u3000") << true;
        QTest::newRow("a letter between spaces") << QStringLiteral("  a  ") << false;
        QTest::newRow("a letter between line separators") << QStringLiteral("\u2028x\u2028") << false;
        QTest::newRow("a dot") << QStringLiteral(".") << false;
        // Invisible, but not white space: a name made of it is a name.
        QTest::newRow("zero-width space") << QStringLiteral("\u200B") << false;
        QTest::newRow("byte-order mark") << QStringLiteral("\uFEFF") << false;
    }
    void blankText()
    {
        QFETCH(QString, text);
        QTEST(CommonHelpers::hasZeroTrimmedLength(text), "blank");
    }

    // Where a person meets the check: a file-name prompt holding a blank text flashes its field and
    // stays; any other text closes it and reaches the delegate trimmed.
    void blankTextKeepsTheFileNamePromptOpen_data() { blankText_data(); }
    // Runs once per blankText row. A prompt with tag 3 is presented, the row's text goes into its
    // field, and it is confirmed. A blank text must leave the dialog up with no report. Any other
    // text must give exactly one report: the tag at index 0 and the trimmed text at index 1.
    void blankTextKeepsTheFileNamePromptOpen()
    {
        QFETCH(QString, text);
        QFETCH(bool, blank);
        Recorder recorder;
        auto* dialog = new ImageAlertDialog(QStringLiteral("Save"), QStringLiteral("Enter a file name:"), QImage(), 0, 3,
                                            false, true);
        dialog->setDelegate(&recorder);
        dialog->setTag(3);
        dialog->addButtons({new CancelButton(QStringLiteral("Cancel"), 40, true, 0, {}),
                            new DefaultButton(QStringLiteral("Continue"), 40, true, 1, {})});
        root->present(dialog, false);
        fixture.settle();
        TextField* field = dialog->dialogViewController()->dialogView()->textField();
        field->setText(text);
        // The last button is Continue, the second one added and the one with ID 1, so this click
        // confirms rather than cancels.
        QTest::mouseClick(dialog->buttons().last().data(), Qt::LeftButton);
        if (blank) {
            // After 250 ms of the flash the field's base colour is pure red.
            fixture.advance(250);
            QCOMPARE(field->palette().color(QPalette::Base), QColor(255, 0, 0));  // the flash at its height
            fixture.settle();
            QVERIFY(Presenter::shared().isPresented(dialog));
            QVERIFY(recorder.reports.isEmpty());
            // The prompt that stayed open is closed by hand, without animation, so that the next
            // data row starts with nothing presented.
            dialog->dismiss(false);
            fixture.settle();
        } else {
            fixture.settle();
            QVERIFY(!Presenter::shared().isPresented(dialog));
            QCOMPARE(recorder.reports.size(), 1);
            QCOMPARE(recorder.reports.first().value(0).toLongLong(), 3LL);
            QCOMPARE(recorder.reports.first().value(1).toString(), CommonHelpers::trimString(text));
            // Since the row is not blank, the trimmed text that reached the delegate can never be
            // empty.
            QVERIFY(!recorder.reports.first().value(1).toString().isEmpty());
        }
    }
};

QTEST_MAIN(DialogsHelpersTest)
#include "tst_dialogs_helpers.moc"
