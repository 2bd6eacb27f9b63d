/*
 * The opener in use is the installed one, else a static desktop opener; open refuses invalid or
 * relative URLs before asking QDesktopServices.
 */
#include "ui/platform/UrlOpener.h"

#include <QDesktopServices>

namespace ui::platform {

namespace {
UrlOpener* installed = nullptr;
}  // namespace

UrlOpener& UrlOpener::shared()
{
    static UrlOpener desktop;
    // install(nullptr) brings the desktop opener back, since installed is null again.
    return installed != nullptr ? *installed : desktop;
}

UrlOpener* UrlOpener::install(UrlOpener* opener)
{
    UrlOpener* previous = installed;
    installed = opener;
    return previous;
}

bool UrlOpener::canOpen(const QUrl& url) const
{
    return url.isValid() && !url.isRelative();
}

bool UrlOpener::open(const QUrl& url)
{
    return canOpen(url) && QDesktopServices::openUrl(url);
}

}  // namespace ui::platform
