#include "ui/screens/Program.h"

#include "ui/platform/Application.h"
#include "ui/platform/Screen.h"
#include "ui/platform/ViewController.h"

#include <QApplication>
#include <QStyleFactory>

namespace ui::screens {

void setUpApplication(QApplication&)
{
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
}

void startApplication()
{
    using namespace ui::platform;
    Screen* screen = Screen::main();
    Window* window = screen->applicationWindow();
    if (window->rootViewController() == nullptr) {
        window->setRootViewController(new ViewController(window));
    }
    screen->show();
    window->makeKeyAndVisible();
    Application::shared().launch();
}

}  // namespace ui::screens
