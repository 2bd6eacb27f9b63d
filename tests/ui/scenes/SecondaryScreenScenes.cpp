// The screens the main screen opens, presented in the real window: the file list of each
// directory, an empty list, the delete question, the help viewer in English, Japanese, Thai and
// Hindi, the about page, the privacy cover and the settings.

#include "tests/ui/scenes/Scene.h"
#include "ui/platform/Localization.h"
#include "ui/platform/Presenter.h"
#include "ui/platform/Screen.h"
#include "ui/platform/ViewController.h"
#include "ui/screens/pages/HtmlViewController.h"
#include "ui/screens/filelist/LoadFileViewController.h"
#include "ui/screens/pages/SecondViewController.h"
#include "ui/screens/pages/SettingsViewController.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include <utility>

using namespace ui::platform;
using namespace ui::screens;

namespace {

void present(ViewController* controller, ui::scenes::SceneContext& ctx)
{
    Presenter::shared().topController()->present(controller, true);
    ctx.settle();
}

// A directory of the scene's own with files of a few sizes and dates.
QString fillDirectory(ui::scenes::SceneContext& ctx, const QString& kind, const QStringList& names)
{
    const QString dir = QDir(ctx.root()).filePath(kind == QLatin1String("E") ? QStringLiteral("encrypted")
                                                                              : QStringLiteral("unencrypted"));
    QDir().mkpath(dir);
    const QDateTime start(QDate(2026, 3, 14), QTime(9, 26));
    for (int i = 0; i < names.size(); ++i) {
        QFile file(QDir(dir).filePath(names[i]));
        file.open(QIODevice::WriteOnly);
        file.write(QByteArray(37 + i * i * 5311, 'x'));
        file.flush();  // a write still buffered would stamp the file again at close
        file.setFileTime(start.addDays(i * 3).addSecs(i * 3917), QFileDevice::FileModificationTime);
    }
    return dir;
}

LoadFileViewController* openList(ui::scenes::SceneContext& ctx, const QString& kind, const QStringList& names)
{
    auto* list = new LoadFileViewController(nullptr, {fillDirectory(ctx, kind, names), kind});
    present(list, ctx);
    return list;
}

const QStringList someFiles{QStringLiteral("Alpha.txt"),      QStringLiteral("apple.jpg"),
                            QStringLiteral("beta.txt"),       QStringLiteral("Budget 2026.txt"),
                            QStringLiteral("caf\u00e9 notes.txt"), QStringLiteral("Dinner.jpg"),
                            QStringLiteral("letter to Ana.txt"), QStringLiteral("NOTE.TXT"),
                            QStringLiteral("photo.png"),      QStringLiteral("receipt.jpg"),
                            QStringLiteral("\u00e9t\u00e9.txt"), QStringLiteral("Zeta.txt"),
                            QStringLiteral("\U0001F511 keys.txt"), QStringLiteral("trip plan.txt")};

void showHelp(ui::scenes::SceneContext& ctx, const QString& code, const QString& page)
{
    const QString before = Localization::languageCode();
    Localization::setLanguage(code);
    auto* viewer = new HtmlViewController(page);
    present(viewer, ctx);
    ctx.shot();
    // The page further down, where its later sections begin.
    QScrollBar* bar = viewer->webview->verticalScrollBar();
    bar->setValue(bar->maximum() / 3);
    ctx.shot(QStringLiteral("more"));
    Localization::setLanguage(before);
}

// One viewer scene per page and language: "help-viewer-ja", "about-viewer-en".
[[maybe_unused]] const bool registered = [] {
    for (const char* code : {"en", "ja", "th", "hi"}) {
        const QString language = QLatin1String(code);
        ui::scenes::SceneRegistrar(QStringLiteral("help-viewer-%1").arg(language).toUtf8().constData(),
                                   [language](ui::scenes::SceneContext& ctx) { showHelp(ctx, language, QStringLiteral("help")); });
    }
    ui::scenes::SceneRegistrar("about-viewer", [](ui::scenes::SceneContext& ctx) {
        showHelp(ctx, Localization::languageCode(), QStringLiteral("about"));
    });
    return true;
}();

}  // namespace

VEILTEXT_SCENE("file-list-encrypted")
{
    openList(ctx, QStringLiteral("E"), someFiles);
    ctx.shot();
}

VEILTEXT_SCENE("file-list-plain")
{
    openList(ctx, QStringLiteral("U"), someFiles);
    ctx.shot();
    ctx.resize(320, 520);
    ctx.settle();
    ctx.shot(QStringLiteral("small"));
}

VEILTEXT_SCENE("file-list-empty")
{
    openList(ctx, QStringLiteral("E"), {});
    ctx.shot();
}

// The list from the keyboard: it opens with the first file selected, three presses of Down later,
// then Delete's question about the selected file.
VEILTEXT_SCENE("file-list-keyboard")
{
    openList(ctx, QStringLiteral("E"), someFiles);
    ctx.shot(QStringLiteral("opened"));
    for (int i = 0; i < 3; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    }
    ctx.settle();
    ctx.shot(QStringLiteral("down"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Delete);
    ctx.settle();
    ctx.shot(QStringLiteral("delete"));
}

VEILTEXT_SCENE("file-list-delete")
{
    LoadFileViewController* list = openList(ctx, QStringLiteral("E"), someFiles);
    if (QAbstractButton* button = list->accessoryButtonForRow(1, 0)) {
        button->click();
    }
    ctx.settle();
    ctx.shot();
}

VEILTEXT_SCENE("privacy-cover")
{
    auto* cover = new SecondViewController;
    cover->setGuard(true);
    present(cover, ctx);
    ctx.shot();
    cover->showContinueButtonDelayed();
    ctx.advance(250);
    ctx.shot(QStringLiteral("fading"));
    ctx.settle();
    ctx.shot(QStringLiteral("continue"));
}

VEILTEXT_SCENE("settings")
{
    auto* settings = new SettingsViewController({.showDoneButton = true});
    present(new NavigationController(settings), ctx);
    ctx.shot();
    if (auto* scroll = settings->view()->findChild<QScrollArea*>(QStringLiteral("settingsScroll"))) {
        scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
    }
    ctx.shot(QStringLiteral("end"));
    // Done with the keyboard's ring: Tab away from it and back (the screen gives it the focus
    // as it appears, without a ring).
    if (auto* scroll = settings->view()->findChild<QScrollArea*>(QStringLiteral("settingsScroll"))) {
        scroll->verticalScrollBar()->setValue(0);
    }
    for (const auto& [key, modifiers] : {std::pair{Qt::Key_Tab, Qt::NoModifier}, std::pair{Qt::Key_Backtab, Qt::ShiftModifier}}) {
        if (QWidget* focused = QApplication::focusWidget()) {
            QTest::keyClick(focused, key, modifiers);
        }
        ctx.advance(100);
    }
    ctx.shot(QStringLiteral("done-focus"));
}
