#pragma once
// The desktop's sign that the program is at work on something the user waits for: the busy
// cursor over the whole application. It shows once the work has run longer than a moment
// (half a second: shorter work would only flicker) and goes when the work ends. Each begin()
// pairs with one end(); the cursor stays while any begun work is left. GUI thread only; the delay
// runs on the platform's timers, so a test's stepping clock decides when it shows.

#include <QObject>
#include <QPointer>

namespace ui::platform {

class Timer;

class BusyCursor : public QObject {
    Q_OBJECT
public:
    static constexpr double delay = 0.5;

    explicit BusyCursor(QObject* parent = nullptr);
    ~BusyCursor() override;

    void begin();
    void end();
    // The busy cursor is showing now.
    bool isShown() const { return shown; }
    bool isBusy() const { return depth > 0; }

signals:
    void shownChanged(bool shown);

private:
    void show();
    void hide();

    int depth = 0;
    bool shown = false;
    QPointer<Timer> timer;
};

}  // namespace ui::platform
