#pragma once
// How a failure on the main screen reaches the person at it. A call site names the situation (a
// Failure) and the words; channelsOf, the one table of them, says where each kind is told: an
// error toast that goes by itself, an error dialog that waits for OK, the status line in red.
// Toasts are for what the next click mends, dialogs for the steganograms and the pictures, whose
// reports are long and come after a wait, and the status line keeps what still holds.

namespace ui::screens {

enum class Failure {
    EmptyText,          // a text to work on is blank
    EmptyClipboard,     // nothing on the clipboard to paste
    TextTooLarge,       // a text beyond the areas' bounds: a paste, a file, a result
    EncryptionFailed,   // Encrypt ended without an envelope
    DecryptionFailed,   // a wrong password, a damaged text, a format of a later version
    PasswordNeeded,     // a steganogram asked for without a session
    NoSession,          // the screen shows again while no session password is set
    FolderUnavailable,  // a documents folder cannot be made
    SettingsNotSaved,   // the settings file cannot be written (the settings hold until the end)
    UnusableFile,       // a chosen file that is not a text or picture to read
    FileNotSaved,       // a text file that could not be written
    PictureTooLarge,    // a picture file beyond the reader's bound
    SteganogramFailed,  // a steganogram that could not be made or read
};

enum FailureChannel : unsigned {
    ToastChannel = 1u << 0,
    DialogChannel = 1u << 1,
    StatusLineChannel = 1u << 2,
};

// The channels a failure of that kind is told through.
constexpr unsigned channelsOf(Failure kind)
{
    switch (kind) {
    case Failure::EmptyText:
    case Failure::EmptyClipboard:
    case Failure::EncryptionFailed:
    case Failure::DecryptionFailed:
    case Failure::PasswordNeeded:
    case Failure::UnusableFile:
    case Failure::FileNotSaved:
        return ToastChannel;
    case Failure::TextTooLarge:
    case Failure::FolderUnavailable:
    case Failure::SettingsNotSaved:
        return ToastChannel | StatusLineChannel;
    case Failure::NoSession:
        return StatusLineChannel;
    case Failure::PictureTooLarge:
    case Failure::SteganogramFailed:
        return DialogChannel;
    }
    return ToastChannel;
}

}  // namespace ui::screens
