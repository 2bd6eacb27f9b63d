/*
 * Drives the screen saver's Inhibit and UnInhibit calls as a small state machine. pending marks an
 * Inhibit whose reply has not come, heldCookie the inhibition held, and releaseWhenReplied a
 * release asked for in the meantime. replied() records the answer and carries out that release.
 */
#include "ui/platform/ScreenSaverInhibitor.h"

#include <QCoreApplication>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>

namespace ui::platform {

ScreenSaverInhibitor::ScreenSaverInhibitor(const QDBusConnection& bus, QObject* parent) : QObject(parent), bus(bus)
{
}

ScreenSaverInhibitor::~ScreenSaverInhibitor()
{
    uninhibit();
}

void ScreenSaverInhibitor::inhibit(const QString& reason)
{
    if (pending) {
        releaseWhenReplied = false;  // the inhibition on its way is wanted again
        return;
    }
    if (heldCookie || !bus.isConnected()) {
        return;
    }
    QDBusMessage call = QDBusMessage::createMethodCall(service, path, interface, QStringLiteral("Inhibit"));
    call << QCoreApplication::applicationName() << reason;
    pending = true;
    releaseWhenReplied = false;
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* w) {
        const QDBusPendingReply<quint32> reply = *w;
        w->deleteLater();
        // An error or invalid reply leaves no cookie, so a later uninhibit sends nothing and a
        // later inhibit may try again.
        replied(reply.isValid() ? std::optional<quint32>(reply.value()) : std::nullopt);
    });
}

void ScreenSaverInhibitor::replied(std::optional<quint32> cookie)
{
    pending = false;
    heldCookie = cookie;
    if (releaseWhenReplied) {
        releaseWhenReplied = false;
        uninhibit();
    }
}

void ScreenSaverInhibitor::uninhibit()
{
    if (pending) {
        // The cookie is not known yet: the release is remembered and replied() sends it once the
        // answer comes.
        releaseWhenReplied = true;
        return;
    }
    if (!heldCookie) {
        return;
    }
    QDBusMessage call = QDBusMessage::createMethodCall(service, path, interface, QStringLiteral("UnInhibit"));
    call << *heldCookie;
    // The cookie is dropped before sending, so a second uninhibit does nothing. send() queues the
    // call without waiting for a reply.
    heldCookie.reset();
    bus.send(call);
}

}  // namespace ui::platform
