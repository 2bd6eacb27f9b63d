#pragma once
// The device the screens run on, as the phone describes it: the user-interface idiom (raw values:
// 0 phone, 1 pad, 2 tv, 3 carPlay, 5 mac) and whether the interface is dark. The desktop window is a phone; tests may pretend to be any idiom.

#include <QString>

namespace ui::platform {

class Device {
public:
    static constexpr int phoneIdiom = 0;
    static constexpr int padIdiom = 1;

    // phoneIdiom, or the value a test set.
    static int userInterfaceIdiom();
    static void setIdiomForTesting(int idiom);
    static void clearIdiomForTesting();

    // The application palette is dark: its window colour has a lightness below 128.
    static bool isDarkStyle();
};

}  // namespace ui::platform
