#include "ui/screens/main/DesktopKeys.h"

#include "ui/platform/Screen.h"

#include <QKeySequence>
#include <QShortcut>
#include <QWidget>

namespace ui::screens {

namespace {

// The platform's keys for key; where the platform names none (the offscreen platform, a bare X
// session), those of Linux desktops.
QList<QKeySequence> platformKeys(QKeySequence::StandardKey key, const QKeySequence& desktopDefault)
{
    QList<QKeySequence> keys = QKeySequence::keyBindings(key);
    if (keys.isEmpty()) {
        keys.append(desktopDefault);
    }
    return keys;
}

}  // namespace

QList<QKeySequence> quitKeys()
{
    return platformKeys(QKeySequence::Quit, QKeySequence(Qt::CTRL | Qt::Key_Q));
}

QList<QKeySequence> helpKeys()
{
    return platformKeys(QKeySequence::HelpContents, QKeySequence(Qt::Key_F1));
}

void installDesktopKeys(QWidget* mainView, std::function<void()> openHelp)
{
    auto* quit = new QShortcut(mainView);
    quit->setKeys(quitKeys());
    quit->setObjectName(QStringLiteral("quitShortcut"));
    quit->setContext(Qt::WindowShortcut);
    // The close button's road: a close under an unfinished job waits for it.
    QObject::connect(quit, &QShortcut::activated, mainView, [] { platform::Screen::main()->close(); });

    auto* help = new QShortcut(mainView);
    help->setKeys(helpKeys());
    help->setObjectName(QStringLiteral("helpShortcut"));
    help->setContext(Qt::WindowShortcut);
    QObject::connect(help, &QShortcut::activated, mainView, [open = std::move(openHelp)] { open(); });
}

}  // namespace ui::screens
