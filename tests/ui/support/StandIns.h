#pragma once
// Stand-ins the screen tests share: empty screens in place of the ones the main screen opens by
// identifier, and the text of the toast on screen.

#include "ui/platform/ViewController.h"

#include <QString>
#include <QStringList>

#include <initializer_list>

namespace ui::test {

// An empty screen under the identifier of a real one: it keeps its identifier, records each
// appearance, and takes the call the main screen makes on the privacy cover.
class PlaceholderScreen : public ui::platform::ViewController {
    Q_OBJECT
public:
    explicit PlaceholderScreen(QString name = {}) : name(std::move(name)) {}
    Q_INVOKABLE void showContinueButtonDelayed() {}
    void viewDidAppear(bool) override { presented << name; }

    // The identifiers of the placeholders that appeared, in order (tests clear it).
    static inline QStringList presented;
    QString name;
};

// The screen factory makes a PlaceholderScreen for each of these identifiers.
void registerPlaceholderScreens(std::initializer_list<const char*> identifiers);

// The text of the toast on screen; empty when there is none.
QString activeToastText();

}  // namespace ui::test
