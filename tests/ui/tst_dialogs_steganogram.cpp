// The steganography parameters dialog: the fields kept in proportion and clamped on every input
// path, the warning, the scale factor and its reset, the quality, and the one report.

#include "tests/ui/support/UiTest.h"
#include "ui/dialogs/SteganogramDialog.h"
#include "ui/platform/Localization.h"
#include "ui/platform/Presenter.h"
#include "ui/platform/Screen.h"

#include <QApplication>
#include <QClipboard>
#include <QMimeData>
#include <QTest>

#include <memory>

using namespace ui::dialogs;
using namespace ui::platform;

namespace {

// Collects every report the dialog sends to its delegate. init() clears it so each test counts
// only its own reports.
class Recorder : public QObject, public SteganogramDialogDelegate {
public:
    QList<QVariantList> reports;
    void didRecieveSteganogramDataWithData(QVariantList data) override { reports << data; }
};

// A flat opaque picture: these tests depend only on its size.
QImage photo(int w, int h)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(QColor(90, 140, 200));
    return image;
}

}  // namespace

class DialogsSteganogramTest : public QObject {
    Q_OBJECT
    ui::test::UiTest fixture;
    Recorder recorder;

    // Each test dismisses the dialog itself, or lets a button dismiss it. settle() lets the
    // presentation finish before fields are read.
    SteganogramDialog* open(int w, int h)
    {
        auto* dialog = new SteganogramDialog(photo(w, h), 0, 3, false);
        dialog->setDelegate(&recorder);
        dialog->setImageURI(QStringLiteral("file:///photo.jpg"));
        dialog->setOriginalFileName(QStringLiteral("photo.jpg"));
        // Cancel is added first and Continue last, which cancelReportsNothingAndContinueOnce
        // relies on through buttons().last().
        dialog->addButtons({new CancelButton(QStringLiteral("Cancel"), 40, true, 0, {}),
                            new DefaultButton(QStringLiteral("Continue"), 40, true, 1, {})});
        Presenter::shared().topController()->present(dialog, true);
        fixture.settle();
        return dialog;
    }
    static SteganogramDialogView* viewOf(SteganogramDialog* d) { return d->dialogViewController()->dialogView(); }
    // Always in the order width, height, percentage, as the expected lists in the tests are
    // written.
    static QStringList fields(SteganogramDialogView* v)
    {
        return {v->widthTF()->text(), v->heightTF()->text(), v->percentageTF()->text()};
    }
    // Replaces the field's whole text by typing, as a person does: select all, then the keys.
    static void typeInto(TextField* field, const QString& keys)
    {
        // Without focus the key clicks would not reach the field. Without selectAll they would be
        // added to the old text.
        field->setFocus(Qt::MouseFocusReason);
        field->selectAll();
        QTest::keyClicks(field, keys);
        // Lets the field's change handlers run before the caller checks the other fields.
        QCoreApplication::processEvents();
    }

    // A fresh root controller for each test, so presentations from one test cannot leak into the
    // next.
    std::unique_ptr<ViewController> root;

private slots:
    void initTestCase() { fixture.setUpProgram(); }
    void init()
    {
        fixture.setUpTest();
        recorder.reports.clear();
        root = std::make_unique<ViewController>();
        Screen::main()->applicationWindow()->setRootViewController(root.get());
    }
    void cleanup()
    {
        fixture.tearDownTest();
        // The window gives up its pointer to the root before the root is destroyed, so it never
        // holds a dangling controller.
        Screen::main()->applicationWindow()->setRootViewController(nullptr);
        root.reset();
    }

    void initialFields_data()
    {
        QTest::addColumn<int>("w");
        QTest::addColumn<int>("h");
        QTest::addColumn<QStringList>("expected");
        QTest::addColumn<QSize>("preview");
        // The longer side is capped at 1000: 3024 × 1000 / 4032 = 750, and 1000 / 4032 = 24.8 %
        // shows as 25. The preview is capped at 800 on its longer side.
        QTest::newRow("4032 x 3024") << 4032 << 3024 << QStringList{"1000", "750", "25"} << QSize(800, 600);
        QTest::newRow("3024 x 4032") << 3024 << 4032 << QStringList{"750", "1000", "25"} << QSize(600, 800);
        QTest::newRow("800 x 600") << 800 << 600 << QStringList{"800", "600", "100"} << QSize(800, 600);
        QTest::newRow("1000 x 1000") << 1000 << 1000 << QStringList{"1000", "1000", "100"} << QSize(800, 800);
        // 1000 / 1001 = 99.9 % shows as 100.
        QTest::newRow("1001 x 1001") << 1001 << 1001 << QStringList{"1000", "1000", "100"} << QSize(800, 800);
    }
    void initialFields()
    {
        QFETCH(int, w);
        QFETCH(int, h);
        QFETCH(QStringList, expected);
        QFETCH(QSize, preview);
        SteganogramDialog* d = open(w, h);
        QCOMPARE(fields(viewOf(d)), expected);
        QCOMPARE(d->dialogViewController()->previewImage().size(), preview);
        QVERIFY(viewOf(d)->imageView()->height() <= 190);
        QCOMPARE(viewOf(d)->warningLabel()->text(), QString());
        QCOMPARE(viewOf(d)->jpegQualityValue(), 90);
        QVERIFY(viewOf(d)->qualityLabel()->text().endsWith(QStringLiteral(" (90)")));
        d->dismiss(false);
    }

    void typingKeepsTheFieldsInProportion_data()
    {
        QTest::addColumn<int>("field");  // 0 width, 1 height, 2 percentage
        QTest::addColumn<QString>("keys");
        QTest::addColumn<QStringList>("expected");
        QTest::addColumn<bool>("warning");
        QTest::newRow("width 5000 clamps") << 0 << "5000" << QStringList{"4032", "3024", "100"} << true;
        // 1500 × 3024 / 4032 = 1125 and 1500 / 4032 = 37.2 % show as 1125 and 37, and a warning
        // appears.
        QTest::newRow("width 1500 warns") << 0 << "1500" << QStringList{"1500", "1125", "37"} << true;
        // 1414 × 0.75 = 1060.5 rounds up to 1061; 1414 / 4032 = 35.07 % shows as 35. No warning
        // appears.
        QTest::newRow("width 1414 does not") << 0 << "1414" << QStringList{"1414", "1061", "35"} << false;
        QTest::newRow("percentage 150 clamps") << 2 << "150" << QStringList{"4032", "3024", "100"} << true;
        // 300 × 4032 / 3024 = 400; 300 / 3024 = 9.9 % shows as 10.
        QTest::newRow("height 300") << 1 << "300" << QStringList{"400", "300", "10"} << false;
        // The letter is dropped and the field keeps 12; 12 × 0.75 = 9, and 12 / 4032 = 0.3 % shows
        // as 0.
        QTest::newRow("letters refused") << 0 << "12a" << QStringList{"12", "9", "0"} << false;
    }
    void typingKeepsTheFieldsInProportion()
    {
        QFETCH(int, field);
        QFETCH(QString, keys);
        QFETCH(QStringList, expected);
        QFETCH(bool, warning);
        SteganogramDialog* d = open(4032, 3024);
        SteganogramDialogView* v = viewOf(d);
        // Picks the field for this row's index: 0 width, 1 height, 2 percentage.
        TextField* target = QList<TextField*>{v->widthTF(), v->heightTF(), v->percentageTF()}[field];
        typeInto(target, keys);
        QCOMPARE(fields(v), expected);
        QCOMPARE(!v->warningLabel()->text().isEmpty(), warning);
        d->dismiss(false);
    }

    void pastesDropsAndOtherFields()
    {
        SteganogramDialog* d = open(4032, 3024);
        SteganogramDialogView* v = viewOf(d);
        typeInto(v->widthTF(), QStringLiteral("800"));
        // A paste with a letter in it is refused whole.
        QGuiApplication::clipboard()->setText(QStringLiteral("12a"));
        v->widthTF()->selectAll();
        // Ctrl+V pastes through the field's own paste path, not through typing.
        QTest::keyClick(v->widthTF(), Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(v->widthTF()->text(), QStringLiteral("800"));
        // A 25-digit paste is past 64 bits: over the limit, clamped.
        QGuiApplication::clipboard()->setText(QStringLiteral("1234567890123456789012345"));
        v->widthTF()->selectAll();
        QTest::keyClick(v->widthTF(), Qt::Key_V, Qt::ControlModifier);
        QCoreApplication::processEvents();
        // A value too large even for 64 bits is clamped to the full 4032 × 3024 rather than
        // refused.
        QCOMPARE(fields(v), (QStringList{"4032", "3024", "100"}));
        // A drop on a field that is not being edited is refused.
        QMimeData data;
        data.setText(QStringLiteral("7"));
        const QPoint at = v->heightTF()->rect().center();
        // Focus is still on the width field, so the drop on the height field arrives on a field
        // not being edited.
        QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(v->heightTF(), &enter);
        QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(v->heightTF(), &drop);
        QCOMPARE(v->heightTF()->text(), QStringLiteral("3024"));
        // Emptying the width shows the values for a width of 1.
        v->widthTF()->setFocus(Qt::MouseFocusReason);
        v->widthTF()->selectAll();
        QTest::keyClick(v->widthTF(), Qt::Key_Backspace);
        // A width of 1 gives 1 × 0.75 = 0.75, shown as 1, and 1 / 4032 %, shown as 0.
        QCOMPARE(fields(v), (QStringList{"", "1", "0"}));
        d->dismiss(false);
    }

    void continueWithTooSmallResetsAndStays()
    {
        SteganogramDialog* d = open(4032, 3024);
        SteganogramDialogView* v = viewOf(d);
        typeInto(v->widthTF(), QStringLiteral("3"));
        // Return sends a width of 3: the dialog stays open and resets the fields instead of
        // reporting.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        fixture.settle();
        QVERIFY(Presenter::shared().isPresented(d));
        // After the reset the fields read 5, 4 and 1; 5 × 0.75 = 3.75 shows as 4.
        QCOMPARE(fields(v), (QStringList{"5", "4", "1"}));
        QVERIFY(recorder.reports.isEmpty());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QVERIFY(recorder.reports.isEmpty());  // reported once the dialog has gone
        fixture.settle();
        // The report arrives only after settle(), once the dialog has gone.
        QCOMPARE(recorder.reports.size(), 1);
        const QVariantList data = recorder.reports.first();
        // The factor is the reset width over the source width, 5 / 4032.
        QCOMPARE(data.value(0).toDouble(), 5.0 / 4032);
        QCOMPARE(data.value(1).toInt(), 90);
        QCOMPARE(data.value(2).toString(), QStringLiteral("file:///photo.jpg"));
        QCOMPARE(data.value(3).toString(), QStringLiteral("photo.jpg"));
        // The report carries the full-size source, not the preview or a scaled copy.
        QCOMPARE(data.value(4).value<QImage>().size(), QSize(4032, 3024));
    }

    void portraitReportsHeightOverHeight()
    {
        SteganogramDialog* d = open(3024, 4032);
        SteganogramDialogView* v = viewOf(d);
        v->qualitySlider()->setValue(77);
        QVERIFY(v->qualityLabel()->text().endsWith(QStringLiteral(" (77)")));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        fixture.settle();
        QCOMPARE(recorder.reports.size(), 1);
        // For a portrait source the factor is the capped height over the source height, 1000 /
        // 4032.
        QCOMPARE(recorder.reports.first().value(0).toDouble(), 1000.0 / 4032);
        QCOMPARE(recorder.reports.first().value(1).toInt(), 77);
    }

    void cancelReportsNothingAndContinueOnce()
    {
        SteganogramDialog* d = open(800, 600);
        // Escape dismisses through Cancel and no report is sent.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        fixture.settle();
        QVERIFY(!Presenter::shared().isPresented(d));
        QVERIFY(recorder.reports.isEmpty());
        SteganogramDialog* again = open(800, 600);
        OvercardButton* continueButton = again->buttons().last().data();
        QTest::mouseClick(continueButton, Qt::LeftButton);
        // The second click lands while the dialog is fading out and must not send another report.
        QTest::mouseClick(continueButton, Qt::LeftButton);  // while fading: no second report
        fixture.settle();
        QCOMPARE(recorder.reports.size(), 1);
    }
};

// QTEST_MAIN supplies main() for this test class as well.
QTEST_MAIN(DialogsSteganogramTest)
#include "tst_dialogs_steganogram.moc"
