#include "tests/ui/support/UiTest.h"

#include "ui/platform/Accessibility.h"
#include "ui/platform/Device.h"
#include "ui/platform/Localization.h"
#include "ui/platform/Presenter.h"
#include "ui/platform/Screen.h"

#include <QApplication>
#include <QTest>

namespace ui::test {

void UiTest::setUpProgram()
{
    QApplication::setOrganizationName(QStringLiteral("Veiltext"));
    QApplication::setApplicationName(QStringLiteral("Veiltext"));
    // Texts in English whatever the machine's languages.
    platform::Localization::setLanguage(QStringLiteral("en"));
    clock = std::make_unique<platform::SteppingClock>();
    clock->install();
    platform::Screen* screen = platform::Screen::main();
    screen->resize(390, 844);
    screen->show();
    QApplication::setActiveWindow(screen);
    QTest::qWaitForWindowActive(screen);
}

void UiTest::setUpTest()
{
    roots = std::make_unique<QTemporaryDir>();
    qputenv("VEILTEXT_ROOT", roots->path().toUtf8());
    platform::Device::clearIdiomForTesting();
    platform::Accessibility::clearAnnouncements();
    fakes = std::make_unique<FakeServices>();
    fakes->install();
    platform::Presenter::shared().reset();
    // Each test starts as a window nobody has worked with the keyboard yet: no focus ring shows
    // until a test's own Tab.
    platform::Screen::main()->setAttribute(Qt::WA_KeyboardFocusChange, false);
    clock->settle();
}

void UiTest::tearDownTest()
{
    clock->settle();
    platform::Presenter::shared().reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    if (fakes) {
        fakes->uninstall();
        fakes.reset();
    }
    roots.reset();
}

}  // namespace ui::test
