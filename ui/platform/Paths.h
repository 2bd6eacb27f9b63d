#pragma once
// Where the application keeps what it writes: the user's documents, the picture albums and the
// settings file, and the window's place beside it. VEILTEXT_ROOT, when set, moves them all under
// one directory (tests give every test function a fresh one):
//   documents     $ROOT/Documents/Veiltext   else DocumentsLocation/Veiltext
//   pictures      $ROOT/Pictures             else PicturesLocation
//   settingsFile  $ROOT/settings.ini         else GenericConfigLocation/Veiltext/settings.ini
//   windowFile    $ROOT/window.ini           else GenericConfigLocation/Veiltext/window.ini
// The variable is read on every call, so a change takes effect at once.

#include <QString>

namespace ui::platform {

class Paths {
public:
    // The absolute, cleaned VEILTEXT_ROOT; empty when the variable is unset or empty.
    static QString root();

    // The documents directory, made (with its parents) when missing, as a phone's always exists.
    static QString documents();
    // The folder whose subfolders are the photo albums, made when missing.
    static QString pictures();
    // The INI file of the user defaults (not made here; QSettings makes it on the first write).
    static QString settingsFile();
    // The INI file of the window's size, position and maximised state: the desktop's business,
    // kept apart from the user defaults (not made here either).
    static QString windowFile();
};

}  // namespace ui::platform
