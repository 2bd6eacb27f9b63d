// The toast: where its label sits for short and too-wide texts, its font shrinking to fit, its
// icons, its fade in, stay and fade out on top of the topmost window, and one toast at a time on
// a screen, whichever kind shows it.

#include "tests/ui/support/UiTest.h"
#include "ui/dialogs/CommonHelpers.h"
#include "ui/dialogs/Toasts.h"
#include "ui/platform/Animation.h"
#include "ui/platform/Font.h"
#include "ui/platform/Layer.h"
#include "ui/platform/Localization.h"
#include "ui/platform/NamedImages.h"
#include "ui/platform/Screen.h"
#include "ui/platform/View.h"
#include "ui/platform/ViewController.h"
#include "ui/screens/password/LockScreenViewController.h"
#include "ui/screens/password/QmSecureTextField.h"
#include "ui/screens/sheet/Toast.h"

#include <QApplication>
#include <QClipboard>
#include <QFontMetricsF>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QtMath>

#include <algorithm>
#include <cmath>

using namespace ui::platform;
using namespace ui::screens;

namespace {

class Root : public ViewController {
public:
    void loadView() override
    {
        auto* v = new View;
        v->layer()->setBackgroundColor(Qt::white);
        setView(v);
    }
};

const QString longText = QStringLiteral(
    "Low memory: close other programs before you make a steganogram of this size, or choose a "
    "smaller picture");

double opacityOf(QWidget* widget)
{
    return Layer::of(widget)->presentationOpacity();
}

// The toast views and labels in every window, shown or not yet faded in.
QList<QWidget*> toastsInWindows()
{
    QList<QWidget*> toasts;
    for (QWidget* top : QApplication::topLevelWidgets()) {
        if (!top->isVisible()) {
            continue;
        }
        for (OSLabel* label : top->findChildren<OSLabel*>(QStringLiteral("toastLabel"))) {
            toasts << label;
        }
        for (ui::dialogs::ToastView* toast : top->findChildren<ui::dialogs::ToastView*>(QStringLiteral("toastView"))) {
            toasts << toast;
        }
    }
    return toasts;
}

QString textOf(QWidget* toast)
{
    if (auto* label = qobject_cast<OSLabel*>(toast)) {
        return label->text();
    }
    return static_cast<ui::dialogs::ToastView*>(toast)->text();
}

// Queued toasts start on the queue's thread: the one with text is in a window (in real time).
bool waitUntilOnScreen(const QString& text)
{
    return QTest::qWaitFor(
        [&text] {
            const QList<QWidget*> toasts = toastsInWindows();
            return std::any_of(toasts.begin(), toasts.end(),
                               [&text](QWidget* t) { return t->isVisible() && textOf(t) == text; });
        },
        5000);
}

// The texts of the toasts a person can see now, of either kind, in every window.
QStringList shownToasts()
{
    QStringList texts;
    for (QWidget* toast : toastsInWindows()) {
        if (toast->isVisible() && opacityOf(toast) > 0.01) {
            texts << textOf(toast);
        }
    }
    return texts;
}

}  // namespace

class ToastTest : public QObject {
    Q_OBJECT
    ui::test::UiTest fixture;

private slots:
    void initTestCase()
    {
        fixture.setUpProgram();
        Screen::main()->applicationWindow()->setRootViewController(new Root);
        Screen::main()->applicationWindow()->makeKeyAndVisible();
    }
    void init()
    {
        fixture.setUpTest();
        Screen::main()->resize(390, 844);
    }
    void cleanup()
    {
        Toast::setDelay(3.0);
        fixture.tearDownTest();
    }

    // Centred, its bottom where a one-line toast's is (200 points above the screen's bottom plus
    // its height); at least 16 px from the window's edges, however long its text; the text at its
    // size, shrunk no further than the smallest readable size to stay on one line, and beyond
    // that on as many lines as it takes; the icon in its own column beside the text.
    void placement_data()
    {
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("screenWidth");
        QTest::newRow("short") << QStringLiteral("Saved") << 390;
        QTest::newRow("short, narrow screen") << QStringLiteral("Incorrect password") << 320;
        QTest::newRow("a little too wide") << QStringLiteral("The picture holds no message for this password") << 390;
        QTest::newRow("password too long, 320") << QStringLiteral("Contraseña demasiado larga: máximo 100,000 caracteres") << 320;
        QTest::newRow("far too wide") << longText << 390;
    }
    void placement()
    {
        QFETCH(QString, message);
        QFETCH(int, screenWidth);
        Screen::main()->resize(screenWidth, 700);
        auto toast = Toast::toastWithMessage(message);
        OSLabel* label = toast->label();
        const QFont font = systemFont(16);
        const QSizeF line = QFontMetricsF(font).size(Qt::TextSingleLine, message);

        const QRect frame = label->geometry();
        QCOMPARE(frame.bottom() + 1, 700 - 200 + qCeil(line.height()) + 15);
        QVERIFY2(frame.left() >= 16 && screenWidth - 1 - frame.right() >= 16,
                 qPrintable(QStringLiteral("%1 px and %2 px from the edges").arg(frame.left()).arg(screenWidth - 1 - frame.right())));
        QVERIFY(std::abs(frame.center().x() + 0.5 - screenWidth / 2.0) <= 1);
        // The text: inside the insets, never below the smallest readable size, whole.
        const QRectF room = insetRect(QRectF(QPointF(0, 0), QSizeF(frame.size())), label->edgeInsets());
        const QFont drawn = label->wordWrap() ? label->font() : label->fittedFont();
        QVERIFY2(pointsOf(drawn) >= smallestTextPoints - 1e-6, qPrintable(QString::number(pointsOf(drawn))));
        const QFontMetricsF metrics(drawn);
        if (label->wordWrap()) {
            const QRectF lines = metrics.boundingRect(room, Qt::TextWordWrap, message);
            QVERIFY2(lines.height() <= room.height() + 1, qPrintable(QStringLiteral("%1 > %2").arg(lines.height()).arg(room.height())));
        } else {
            QVERIFY2(metrics.horizontalAdvance(message) <= room.width() + 0.5,
                     qPrintable(QStringLiteral("%1 > %2").arg(metrics.horizontalAdvance(message)).arg(room.width())));
        }
        // The icon in its column, left of the text, centred on the toast's height.
        const QRect icon = toast->iconView()->geometry();
        QVERIFY2(icon.right() < room.left(), qPrintable(QStringLiteral("icon to %1, text from %2").arg(icon.right()).arg(room.left())));
        QVERIFY(std::abs(icon.center().y() - frame.height() / 2) <= 1);
        // The picture agrees: white text over the dark label, nothing painted beyond its frame.
        label->setParent(Screen::main()->applicationWindow());
        label->show();
        const QImage picture = label->grab().toImage();
        QCOMPARE(picture.size(), frame.size() * picture.devicePixelRatio());
        bool white = false;
        for (int x = static_cast<int>(room.left()) + 1; x < picture.width() - 5 && !white; ++x) {
            for (int y = 2; y < picture.height() - 2 && !white; ++y) {
                white = picture.pixelColor(x, y).lightness() > 200;
            }
        }
        QVERIFY2(white, "no text drawn");
        label->setParent(nullptr);  // back to the toast, which deletes it
    }

    // A size of its own for one toast; the next one is at 16 points again.
    void fontSizeIsForOneToast()
    {
        auto big = Toast::toastWithMessage(QStringLiteral("Done"), 24.0f);
        QCOMPARE(pointsOf(big->label()->font()), 24.0);
        auto next = Toast::toastWithMessage(QStringLiteral("Done"));
        QCOMPARE(pointsOf(next->label()->font()), 16.0);
        QCOMPARE(next->message(), QStringLiteral("Done"));
        QCOMPARE(next->label()->text(), QStringLiteral("Done"));
    }

    void toastTypes_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("image");
        QTest::newRow("0: confirmation") << 0 << "OK.png";
        QTest::newRow("1: error") << 1 << "Cancel.png";
        QTest::newRow("2: information") << 2 << "Info.png";
        QTest::newRow("3: warning") << 3 << "Info-Red.png";
        QTest::newRow("4: confirmation") << 4 << "OK.png";
        QTest::newRow("-1: confirmation") << -1 << "OK.png";
    }
    void toastTypes()
    {
        QFETCH(int, type);
        QFETCH(QString, image);
        auto toast = Toast::toastWithMessage(QStringLiteral("Text"));
        toast->setToastType(type);
        // A pixmap keeps its pixels premultiplied: compare in that form.
        const QImage expected = namedImage(image).convertToFormat(QImage::Format_ARGB32_Premultiplied);
        QVERIFY(!expected.isNull());
        const QImage shown = toast->iconView()->pixmap().toImage().convertToFormat(expected.format());
        QCOMPARE(shown, expected);
    }

    // Fades in over 0.4 s on top of the topmost window, stays, fades out over 0.3 s, then its label
    // is gone. Clicks go through it all the while.
    void fadesInStaysAndFadesOut_data()
    {
        QTest::addColumn<double>("delay");       // negative: showOnView(view), with the class-wide stay
        QTest::addColumn<double>("classDelay");  // negative: left at its default
        QTest::addColumn<double>("stay");
        QTest::newRow("given stay") << 1.0 << -1.0 << 1.0;
        QTest::newRow("class-wide stay") << -1.0 << -1.0 << 3.0;
        QTest::newRow("class-wide stay set") << -1.0 << 2.0 << 2.0;
    }
    void fadesInStaysAndFadesOut()
    {
        QFETCH(double, delay);
        QFETCH(double, classDelay);
        QFETCH(double, stay);
        // A window above the application's, where queued toasts go; ours goes on top of it.
        Window toastWindow(Screen::main(), 1e9);
        toastWindow.setOpaque(false);
        toastWindow.setAttribute(Qt::WA_TransparentForMouseEvents);
        toastWindow.show();
        if (classDelay >= 0) {
            Toast::setDelay(classDelay);
        }
        auto toast = Toast::toastWithMessage(QStringLiteral("Copied"));
        toast->setToastType(2);
        QPointer<OSLabel> label = toast->label();
        if (delay >= 0) {
            toast->showOnView(nullptr, static_cast<float>(delay));
        } else {
            toast->showOnView(nullptr);
        }
        toast.reset();  // the label lives on in the window
        QVERIFY(label);
        QCOMPARE(label->parentWidget(), &toastWindow);
        QVERIFY(label->isVisible());
        QVERIFY(label->testAttribute(Qt::WA_TransparentForMouseEvents));
        QCOMPARE(opacityOf(label), 0.0);

        fixture.advance(200);
        QVERIFY(std::abs(opacityOf(label) - Curve::easeInOut().valueAt(0.5)) < 0.02);
        fixture.advance(205);
        QCOMPARE(opacityOf(label), 1.0);
        fixture.advance(stay * 1000 - 10);
        QCOMPARE(opacityOf(label), 1.0);
        fixture.advance(10 + 145);  // halfway through the fade-out
        QVERIFY2(std::abs(opacityOf(label) - 0.5) < 0.03, qPrintable(QString::number(opacityOf(label))));
        fixture.advance(160);
        QVERIFY2(label.isNull(), "the faded-out label stays in its window");
        QVERIFY(toastWindow.findChildren<OSLabel*>().isEmpty());
    }

    // One toast at a time on a screen, of either kind (the screens' own and the dialogs' queued
    // ones): the newer takes the place of the older at once, and only its text is to be read.
    void oneToastAtATime_data()
    {
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("second");
        // A toast queued without clearing the queue waits for the one before it, as the queue
        // shows its toasts one after the other: it is only ever the older one here.
        const char* kinds[] = {"screen's", "queued", "queued without clearing"};
        for (const char* first : kinds) {
            for (const char* second : {kinds[0], kinds[1]}) {
                QTest::addRow("%s, then %s", first, second) << QString::fromLatin1(first) << QString::fromLatin1(second);
            }
        }
    }
    void oneToastAtATime()
    {
        QFETCH(QString, first);
        QFETCH(QString, second);
        QWidget* view = Screen::main()->applicationWindow()->rootViewController()->view();
        const auto show = [view](const QString& kind, const QString& text) {
            if (kind == QLatin1String("screen's")) {
                Toast::show(view, text, ToastType::Error);
            } else if (kind == QLatin1String("queued")) {
                ui::dialogs::CommonHelpers::showErrorToast(text);
            } else {
                std::make_shared<ui::dialogs::Crumbet>(text, 0.0, 2.5, QImage())->show();
            }
        };
        show(first, QStringLiteral("Password too long"));
        QVERIFY(waitUntilOnScreen(QStringLiteral("Password too long")));
        fixture.advance(600);
        QCOMPARE(shownToasts(), QStringList{QStringLiteral("Password too long")});
        show(second, QStringLiteral("Incorrect session password"));
        // The older goes at once; the newer fades in.
        QVERIFY(waitUntilOnScreen(QStringLiteral("Incorrect session password")));
        for (int step = 0; step < 10; ++step) {
            const QStringList shown = shownToasts();
            QVERIFY2(shown.size() <= 1, qPrintable(shown.join(QStringLiteral(" | "))));
            fixture.advance(100);
        }
        QCOMPARE(shownToasts(), QStringList{QStringLiteral("Incorrect session password")});
        fixture.settle();
        QVERIFY(shownToasts().isEmpty());
    }

    // The lock screen's two warnings, as a person meets them: a pasted password over the bound,
    // then a wrong one.
    void lockScreenShowsOneToast()
    {
        auto* lock = new LockScreenViewController(QStringLiteral("not the hash of any typed text"));
        Screen::main()->applicationWindow()->rootViewController()->present(lock, false);
        fixture.settle();
        QLineEdit* field = lock->passwordATextField->findChild<QLineEdit*>();
        QVERIFY(field != nullptr);
        field->setFocus();
        QGuiApplication::clipboard()->setText(QString(QmSecureTextField::maxLength + 1, QLatin1Char('p')));
        QTest::keyClick(field, Qt::Key_V, Qt::ControlModifier);
        fixture.advance(600);
        QCOMPARE(shownToasts(), QStringList{QmSecureTextField::tooLongMessage()});
        QTest::keyClicks(field, QStringLiteral("wrong"));
        QTest::mouseClick(lock->unlockButton, Qt::LeftButton);
        fixture.advance(600);
        QCOMPARE(shownToasts(), QStringList{localized(QStringLiteral("warning_incorrectSessionPassword"))});
        QGuiApplication::clipboard()->clear();
    }
};

QTEST_MAIN(ToastTest)
#include "tst_screens_toast.moc"
