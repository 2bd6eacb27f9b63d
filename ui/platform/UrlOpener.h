#pragma once
// Opens URLs outside the application (the browser, the mail program) through the desktop's URL
// handlers. The one opener in use can be replaced, so that tests open nothing.

#include <QUrl>

namespace ui::platform {

class UrlOpener {
public:
    virtual ~UrlOpener() = default;

    // The opener in use: the desktop's, unless one was installed.
    static UrlOpener& shared();
    // Installs opener (not owned; none restores the desktop's). Returns the one it replaces.
    static UrlOpener* install(UrlOpener* opener);

    // Whether open() may succeed: an absolute, valid URL. The desktop only tells whether a handler
    // exists by trying, so open()'s answer is the final one.
    virtual bool canOpen(const QUrl& url) const;
    // Hands url to the desktop; false when nothing took it.
    virtual bool open(const QUrl& url);
};

}  // namespace ui::platform
