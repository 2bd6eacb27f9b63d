/*
 * Installs the fakes' addresses into the platform services for a test and clears them again
 * afterwards; the fake picker answers each pick later, on the main queue.
 */
#include "tests/ui/support/FakeServices.h"

#include "ui/platform/IdleTimer.h"
#include "ui/platform/MainQueue.h"

namespace ui::test {

void FakeImagePicker::pick(QWidget*, Completion completion)
{
    ++picks;
    // The result is copied when pick is called, so changing it afterwards leaves this answer as it
    // was; the test must let the main queue run to see it.
    platform::MainQueue::async([completion = std::move(completion), picked = result] { completion(picked); });
}

void FakeServices::install()
{
    platform::UrlOpener::install(&urlOpener);
    platform::IdleTimer::shared().install(&idleInhibitor);
    platform::PhotoLibrary::shared().setAccess(photoAccess);
    platform::ImagePicker::install(&imagePicker);
}

void FakeServices::uninstall()
{
    // Undoes a disabled flag a test may have left, before the inhibitor is removed.
    platform::IdleTimer::shared().setDisabled(false);
    platform::IdleTimer::shared().install(nullptr);
    platform::UrlOpener::install(nullptr);
    platform::PhotoLibrary::shared().setAccess(nullptr);
    platform::ImagePicker::install(nullptr);
}

}  // namespace ui::test
