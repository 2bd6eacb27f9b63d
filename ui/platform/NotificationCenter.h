#pragma once
// A process-wide notification centre: observers register for a name and are called synchronously,
// on the posting thread, in the order they registered.

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantMap>

#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace ui::platform {

struct Notification {
    QString name;
    const QObject* sender = nullptr;
    QVariantMap userInfo;
};

// The names of the notices. The keyboard's come from the input method (Keyboard), the others from
// the platform class named beside them.
namespace notifications {
inline const QString keyboardWillShow = QStringLiteral("KeyboardWillShow");
inline const QString keyboardWillHide = QStringLiteral("KeyboardWillHide");
inline const QString keyboardDidHide = QStringLiteral("KeyboardDidHide");
inline const QString keyboardWillChangeFrame = QStringLiteral("KeyboardWillChangeFrame");
// userInfo keys of the keyboard notices: QRectF values in screen coordinates.
inline const QString keyboardFrameBegin = QStringLiteral("FrameBegin");
inline const QString keyboardFrameEnd = QStringLiteral("FrameEnd");

inline const QString applicationDidBecomeActive = QStringLiteral("ApplicationDidBecomeActive");  // Application
inline const QString applicationWillTerminate = QStringLiteral("ApplicationWillTerminate");      // Application
inline const QString userDefaultsDidChange = QStringLiteral("UserDefaultsDidChange");            // UserDefaults
inline const QString userDefaultsWriteDidFail = QStringLiteral("UserDefaultsWriteDidFail");      // UserDefaults
// userInfo keys of the user defaults' notices: the key written (a QString) and the settings file.
inline const QString userDefaultsKey = QStringLiteral("Key");
inline const QString userDefaultsFile = QStringLiteral("File");
inline const QString textFieldTextDidChange = QStringLiteral("TextFieldTextDidChange");          // TextField

// A desktop has no rotation, no status bar and no memory warnings: nothing posts these, but the
// screens observe them as they would on a phone.
inline const QString deviceOrientationDidChange = QStringLiteral("DeviceOrientationDidChange");
inline const QString statusBarOrientationWillChange = QStringLiteral("StatusBarOrientationWillChange");
inline const QString statusBarOrientationDidChange = QStringLiteral("StatusBarOrientationDidChange");
inline const QString statusBarFrameDidChange = QStringLiteral("StatusBarFrameDidChange");
inline const QString memoryWarning = QStringLiteral("MemoryWarning");
}  // namespace notifications

class NotificationCenter {
public:
    using Handler = std::function<void(const Notification&)>;

    static NotificationCenter& defaultCenter();

    // Registers handler for name, whoever posts it. The registration ends when owner is destroyed
    // or removeObserver(owner) is called.
    void addObserver(const QObject* owner, const QString& name, Handler handler);
    void removeObserver(const QObject* owner);
    void removeObserver(const QObject* owner, const QString& name);

    void post(const QString& name, const QObject* sender = nullptr, const QVariantMap& userInfo = {});

    // Number of live registrations for name (tests).
    int observerCount(const QString& name) const;

private:
    struct Entry {
        const QObject* owner;
        QPointer<const QObject> ownerGuard;
        QString name;
        std::shared_ptr<Handler> handler;
        bool alive = true;
    };

    NotificationCenter() = default;
    void watch(const QObject* owner);

    mutable std::recursive_mutex lock;
    std::vector<std::shared_ptr<Entry>> entries;
};

}  // namespace ui::platform
