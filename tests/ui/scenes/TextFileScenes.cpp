// Loading text files on the main screen: the wait dialog of a read that takes a while (the
// areas keep their texts meanwhile), a text too long for the areas refused with its bounds, and
// a file name holding a line break on the one-line status. "text-files-*".

#include "tests/ui/scenes/Scene.h"
#include "tests/ui/support/MainWindow.h"
#include "ui/platform/Paths.h"
#include "ui/platform/Presenter.h"
#include "ui/platform/Screen.h"
#include "ui/platform/UserDefaults.h"
#include "ui/screens/main/FirstViewController.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSemaphore>
#include <QTest>

#include <memory>

using ui::test::mainWindow;
using ui::test::screenOf;
using namespace ui::platform;
using ui::screens::FirstViewController;

namespace {

void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    if (file.open(QIODevice::WriteOnly)) {
        file.write(bytes);
    }
}

void waitForLoad(ui::scenes::SceneContext& ctx, FirstViewController* screen)
{
    QElapsedTimer waited;
    waited.start();
    while (screenOf(screen).screenState().isTextFileLoading() && waited.elapsed() < 10000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    // A toast the load caused comes in on the toast centre's queue.
    for (int i = 0; i < 40; ++i) {
        QTest::qWait(10);
        ctx.advance(20);
    }
}

}  // namespace

VEILTEXT_SCENE("text-files")
{
    auto* screen = qobject_cast<FirstViewController*>(Screen::main()->applicationWindow()->rootViewController());
    if (screen == nullptr) {
        return;
    }
    ctx.settle();
    Presenter::shared().reset();
    screenOf(screen).useDocumentsDirectory(Paths::documents());
    mainWindow(screen).decryptedTextView()->setText(QStringLiteral("The old text stays while the file is read."));
    screenOf(screen).checkStateChange();

    // A read held past half a second: the wait dialog.
    writeFile(QDir(screenOf(screen).documentFolders().unencrypted()).filePath(QStringLiteral("letter.txt")),
              "Dear Anna,\nthe keys are with the neighbour.\n");
    auto gate = std::make_shared<QSemaphore>();
    screenOf(screen).textFileFlow().setTextFileReader([gate](const QString& path) {
        gate->acquire();
        return ui::screens::TextFileFlow::readTextFile(path);
    });
    screen->addItemViewController(nullptr, {QStringLiteral("letter.txt"), QStringLiteral("U")});
    ctx.advance(1000);  // half a second until the dialog, then its fade
    ctx.shot(QStringLiteral("1-wait"));
    gate->release();
    waitForLoad(ctx, screen);
    ctx.shot(QStringLiteral("2-loaded"));
    screenOf(screen).textFileFlow().setTextFileReader(&ui::screens::TextFileFlow::readTextFile);

    // One paragraph longer than the areas take.
    writeFile(QDir(screenOf(screen).documentFolders().unencrypted()).filePath(QStringLiteral("blob.txt")),
              QByteArray(FirstViewController::maxParagraphLength + 1, 'Q'));
    screen->addItemViewController(nullptr, {QStringLiteral("blob.txt"), QStringLiteral("U")});
    waitForLoad(ctx, screen);
    ctx.shot(QStringLiteral("3-too-long"));
    ctx.settle();

    // A name with a line break in it.
    const QString odd = QStringLiteral("minutes\nof the meeting.txt");
    writeFile(QDir(screenOf(screen).documentFolders().unencrypted()).filePath(odd), "Present: all.");
    screen->addItemViewController(nullptr, {odd, QStringLiteral("U")});
    waitForLoad(ctx, screen);
    ctx.settle();
    ctx.shot(QStringLiteral("4-line-break-in-name"));
}

// A documents folder that cannot be made (a file holds the name of Documents): Save says which
// folder, in its toast and in the status line. "folder-cannot-be-created".
VEILTEXT_SCENE("folder-cannot-be-created")
{
    auto* screen = qobject_cast<FirstViewController*>(Screen::main()->applicationWindow()->rootViewController());
    if (screen == nullptr) {
        return;
    }
    ctx.settle();
    Presenter::shared().reset();
    const QString home = QDir(ctx.root()).filePath(QStringLiteral("home/anna"));
    QDir().mkpath(home);
    writeFile(QDir(home).filePath(QStringLiteral("Documents")), "a file, not a folder");
    screenOf(screen).useDocumentsDirectory(QDir(home).filePath(QStringLiteral("Documents/Veiltext")));
    mainWindow(screen).decryptedTextView()->setText(QStringLiteral("Dear Anna,\nthe keys are with the neighbour."));
    screenOf(screen).checkStateChange();
    QTest::mouseClick(mainWindow(screen).saveDecButton(), Qt::LeftButton);
    for (int i = 0; i < 30; ++i) {
        QTest::qWait(10);
        ctx.advance(20);
    }
    ctx.shot();
    ctx.settle();
    screenOf(screen).useDocumentsDirectory(Paths::documents());
}

// A settings file that cannot be written (a folder holds its name): the first write that fails
// says so, naming the file, in a toast and in the status line; the setting is in force all the
// same. "settings-cannot-be-saved".
VEILTEXT_SCENE("settings-cannot-be-saved")
{
    auto* screen = qobject_cast<FirstViewController*>(Screen::main()->applicationWindow()->rootViewController());
    if (screen == nullptr) {
        return;
    }
    ctx.settle();
    Presenter::shared().reset();
    const QString settings = UserDefaults::standard().fileName();
    QFile::remove(settings);
    QDir().mkpath(settings);
    screen->view()->findChild<QWidget*>(QStringLiteral("decryptedTextView"))->setFocus();
    UserDefaults::standard().setBool(QStringLiteral("sharebutton_key"), true);
    for (int i = 0; i < 30; ++i) {
        QTest::qWait(10);
        ctx.advance(20);
    }
    ctx.shot();
    ctx.settle();
    QDir(settings).removeRecursively();
    UserDefaults::standard().setBool(QStringLiteral("sharebutton_key"), false);
}
