#include "tests/ui/support/StandIns.h"

#include "ui/dialogs/Toasts.h"

namespace ui::test {

void registerPlaceholderScreens(std::initializer_list<const char*> identifiers)
{
    for (const char* id : identifiers) {
        const QString name = QString::fromLatin1(id);
        ui::platform::ScreenFactory::registerScreen(name, [name] { return new PlaceholderScreen(name); });
    }
}

QString activeToastText()
{
    auto toast = ui::dialogs::ToastCenter::defaultCenter().activeToast();
    return toast ? toast->text() : QString();
}

}  // namespace ui::test
