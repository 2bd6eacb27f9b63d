#pragma once
// The notices the program posts, on one process-wide centre: each notice is a signal of the
// centre, its payload the signal's arguments. Whoever posts it (post, on any thread) does not
// know who observes it; an observer observes it with a context object, and Qt's connection
// delivers it on the context's thread: at once when it is posted there, through the context's
// event queue when it is posted on another thread (or always, when the observer asks for a
// queued delivery). The observation ends when the context is destroyed or removeObserver(context)
// is called.
//
//     center.observe(this, &NotificationCenter::userDefaultsDidChange,
//                    [this](const QObject*, const SettingKey& key) { defaultsChanged(key); });
//     center.post(&NotificationCenter::memoryWarning);

#include "ui/platform/SettingKey.h"

#include <QMetaMethod>
#include <QObject>
#include <QRectF>
#include <QString>

#include <utility>

namespace ui::platform {

// Where the keyboard was and where it goes, in screen coordinates.
struct KeyboardFrames {
    QRectF begin;
    QRectF end;
};

class NotificationCenter : public QObject {
    Q_OBJECT
public:
    static NotificationCenter& defaultCenter();

    // Observes notice (one of the signals below): handler runs on context's thread with the
    // notice's arguments, as Qt::AutoConnection delivers it, or always later with
    // Qt::QueuedConnection.
    template <class Notice, class Handler>
    QMetaObject::Connection observe(const QObject* context, Notice notice, Handler handler,
                                    Qt::ConnectionType delivery = Qt::AutoConnection)
    {
        return QObject::connect(this, notice, context, std::move(handler), delivery);
    }
    // Ends every observation of context, or of one notice.
    void removeObserver(const QObject* context) { QObject::disconnect(this, nullptr, context, nullptr); }
    template <class Notice>
    void removeObserver(const QObject* context, Notice notice)
    {
        QObject::disconnect(this, QMetaMethod::fromSignal(notice), context, QMetaMethod());
    }

    // Posts notice with its arguments to every observer.
    template <class Notice, class... Arguments>
    void post(Notice notice, Arguments&&... arguments)
    {
        (this->*notice)(std::forward<Arguments>(arguments)...);
    }

    // How many observe notice (tests).
    template <class Notice>
    int observerCount(Notice notice) const
    {
        const QByteArray signature = "2" + QMetaMethod::fromSignal(notice).methodSignature();
        return receivers(signature.constData());
    }

signals:
    // The keyboard's, from the input method (Keyboard).
    void keyboardWillShow(const ui::platform::KeyboardFrames& frames);
    void keyboardWillHide(const ui::platform::KeyboardFrames& frames);
    void keyboardDidHide(const ui::platform::KeyboardFrames& frames);
    void keyboardWillChangeFrame(const ui::platform::KeyboardFrames& frames);

    void applicationDidBecomeActive();  // Application
    void applicationWillTerminate();    // Application
    // A setting was written (UserDefaults; defaults is the store, key the setting written).
    void userDefaultsDidChange(const QObject* defaults, const ui::platform::SettingKey& key);
    // A write did not reach the settings file (UserDefaults), once per run of failed writes.
    void userDefaultsWriteDidFail(const QObject* defaults, const ui::platform::SettingKey& key, const QString& file);
    // A text field's text changed (TextField).
    void textFieldTextDidChange(const QObject* field);

    // A desktop has no rotation, no status bar and no memory warnings: nothing posts these, but
    // the screens observe them as they would on a phone.
    void deviceOrientationDidChange();
    void statusBarOrientationWillChange();
    void statusBarOrientationDidChange();
    void statusBarFrameDidChange();
    void memoryWarning();

private:
    NotificationCenter() = default;
};

}  // namespace ui::platform

Q_DECLARE_METATYPE(ui::platform::SettingKey)
Q_DECLARE_METATYPE(ui::platform::KeyboardFrames)
