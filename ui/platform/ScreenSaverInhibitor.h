#pragma once
// Idle inhibition through the freedesktop.org screen saver service on the session bus
// (org.freedesktop.ScreenSaver: Inhibit(application, reason) gives a cookie, UnInhibit(cookie)
// ends it). Without a session bus, or with no such service on it, it does nothing and reports no
// error: a desktop without the service has no screen lock to hold off.
//
// Calls are asynchronous, so a slow service never stalls the GUI thread. A release asked for
// while Inhibit's answer is still on its way is sent as soon as the cookie arrives.

#include "ui/platform/IdleInhibitor.h"

#include <QDBusConnection>
#include <QObject>

#include <optional>

namespace ui::platform {

class ScreenSaverInhibitor : public QObject, public IdleInhibitor {
    Q_OBJECT
public:
    static inline const QString service = QStringLiteral("org.freedesktop.ScreenSaver");
    static inline const QString path = QStringLiteral("/org/freedesktop/ScreenSaver");
    static inline const QString interface = QStringLiteral("org.freedesktop.ScreenSaver");

    explicit ScreenSaverInhibitor(const QDBusConnection& bus = QDBusConnection::sessionBus(),
                                  QObject* parent = nullptr);
    // Releases a held inhibition.
    ~ScreenSaverInhibitor() override;

    void inhibit(const QString& reason) override;
    void uninhibit() override;

    // The cookie of the inhibition held, if any.
    std::optional<quint32> cookie() const { return heldCookie; }
    // Inhibit was sent and its answer has not come yet.
    bool isPending() const { return pending; }

private:
    void replied(std::optional<quint32> cookie);

    QDBusConnection bus;
    std::optional<quint32> heldCookie;
    bool pending = false;
    bool releaseWhenReplied = false;
};

}  // namespace ui::platform
