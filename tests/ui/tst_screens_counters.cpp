// The main screen's character counters follow every change of their area's content, however it
// came: typed, dropped from another program (a text or a file's URL), pasted or undone from the
// context menu, set by the program. Found in the window by their names, as a person reads them.

#include "tests/ui/support/ScreenTest.h"
#include "tests/ui/support/UiTest.h"
#include "ui/platform/Presenter.h"
#include "ui/platform/Screen.h"
#include "ui/platform/TextView.h"
#include "ui/screens/main/FirstViewController.h"

#include <QApplication>
#include <QClipboard>
#include <QDropEvent>
#include <QLabel>
#include <QMimeData>
#include <QTest>
#include <QUrl>

#include <functional>

using namespace ui::platform;
using namespace ui::screens;

namespace {

// Drags mime onto the middle of area's viewport and drops it there, as a drag from another
// program does (the events reach the viewport, not the area).
void dropOnto(TextView* area, QMimeData* mime)
{
    QWidget* target = area->viewport();
    const QPoint at = target->rect().center();
    QDragEnterEvent enter(at, Qt::CopyAction, mime, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    QDragMoveEvent move(at, Qt::CopyAction, mime, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(target, &move);
    QDropEvent drop(QPointF(at), Qt::CopyAction, mime, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(target, &drop);
}

// A change made to an area; the text the area then holds is what its counter must count.
using Change = std::function<void(TextView* area)>;

}  // namespace

class ScreensCountersTest : public ui::test::MainScreenTest {
    Q_OBJECT

    QWidget* window() const { return Screen::main(); }
    template <typename T>
    T* named(const char* name) const
    {
        T* found = window()->findChild<T*>(QLatin1String(name));
        if (found == nullptr) {
            qFatal("no %s in the window", name);
        }
        return found;
    }

private slots:
    void initTestCase() { fixture.setUpProgram(); }
    void init()
    {
        fixture.setUpTest();
        screen = new FirstViewController(standIns);
        Screen::main()->applicationWindow()->setRootViewController(screen);
        fixture.settle();
        if (Presenter::shared().topController() != screen) {
            Presenter::shared().topController()->dismiss(false);
            fixture.settle();
        }
    }
    void cleanup()
    {
        ui::test::deleteRoot(screen);
        fixture.tearDownTest();
    }

    void counterFollowsEveryChange_data()
    {
        QTest::addColumn<QString>("area");
        QTest::addColumn<QString>("counter");
        QTest::addColumn<Change>("change");
        // A text typed first, so that undo has something to take back.
        const Change typed = [](TextView* area) {
            area->setFocus();
            QTest::keyClicks(area, QStringLiteral("typed"));
        };
        const Change dropText = [](TextView* area) {
            QMimeData mime;
            mime.setText(QStringLiteral("dropped from another program"));
            dropOnto(area, &mime);
        };
        const Change dropUrl = [](TextView* area) {
            // A file manager's drag: the file's URL, as a list and as text.
            QMimeData mime;
            mime.setUrls({QUrl::fromLocalFile(QStringLiteral("/home/someone/notes.txt"))});
            mime.setText(QStringLiteral("file:///home/someone/notes.txt"));
            dropOnto(area, &mime);
        };
        const Change menuPaste = [](TextView* area) {
            QApplication::clipboard()->setText(QStringLiteral("from the clipboard"));
            area->setFocus();
            area->paste();  // what the context menu's Paste runs, outside any input event
        };
        const Change menuUndo = [typed](TextView* area) {
            typed(area);
            area->clearFocus();
            area->undo();  // the context menu's Undo
        };
        const Change menuRedo = [menuUndo](TextView* area) {
            menuUndo(area);
            area->redo();
        };
        const Change keyUndo = [typed](TextView* area) {
            typed(area);
            QTest::keyClick(area, Qt::Key_Z, Qt::ControlModifier);
        };
        const Change programSet = [](TextView* area) { area->setText(QStringLiteral("set by the program")); };
        const Change programWipe = [programSet](TextView* area) {
            programSet(area);
            area->wipeText();
        };
        const struct {
            const char* area;
            const char* counter;
        } areas[] = {{"decryptedTextView", "unencCounterLabel"}, {"encryptedTextView", "encCounterLabel"}};
        const struct {
            const char* name;
            Change change;
        } changes[] = {{"typed", typed},           {"text dropped", dropText}, {"file URL dropped", dropUrl},
                       {"menu paste", menuPaste},  {"menu undo", menuUndo},    {"menu redo", menuRedo},
                       {"Ctrl+Z", keyUndo},        {"set", programSet},        {"wiped", programWipe}};
        for (const auto& a : areas) {
            for (const auto& c : changes) {
                QTest::addRow("%s, %s", a.area, c.name) << QString::fromLatin1(a.area) << QString::fromLatin1(a.counter)
                                                        << c.change;
            }
        }
    }
    void counterFollowsEveryChange()
    {
        QFETCH(QString, area);
        QFETCH(QString, counter);
        QFETCH(Change, change);
        auto* view = named<TextView>(area.toLatin1().constData());
        auto* label = named<QLabel>(counter.toLatin1().constData());
        // The encrypted area asks before it is edited; the question is answered Yes here, as
        // it is not what this test looks at.
        if (area == QLatin1String("encryptedTextView")) {
            view->setText(QStringLiteral("x"));
            view->wipeText();
            QTest::mouseClick(view->viewport(), Qt::LeftButton);
            fixture.settle();
            if (Presenter::shared().topController() != screen) {
                auto* yes = Presenter::shared().topController()->view()->findChild<QAbstractButton*>(
                    QStringLiteral("alertButton1"));
                QVERIFY2(yes != nullptr, "the edit question has no Yes");
                yes->click();
                fixture.settle();
            }
            QCOMPARE(Presenter::shared().topController(), static_cast<ViewController*>(screen));
        }
        change(view);
        fixture.settle();
        QVERIFY(view->text().size() > 0 || view->document()->isEmpty());
        QCOMPARE(label->text(), QString::number(view->text().size()));
    }
};

QTEST_MAIN(ScreensCountersTest)
#include "tst_screens_counters.moc"
