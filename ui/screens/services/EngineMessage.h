#pragma once
// The engine's messages that the screens tell apart: a numeric code before "::" (or alone) names
// the kind of failure ("1000::Incomplete file: ...", "2000:: Verification Failed", "3000::4"), and
// the rest is its detail. Every other message is Other, and is shown as it is.

#include <QString>

#include <string_view>

namespace ui::screens {

struct EngineMessage {
    enum class Kind {
        Other,
        // A steganogram holds fewer bytes than its header says.
        IncompleteSteganogram,
        // A steganogram, read back after it was written, did not give its text again.
        VerificationFailed,
        // An envelope of a format version this program does not read; the detail is the version.
        UnsupportedFormatVersion,
    };
    Kind kind = Kind::Other;
    // The whole message.
    QString text;
    // What follows the code and its "::" (the whole message for Other).
    QString detail;

    static EngineMessage read(std::string_view message);
    static EngineMessage read(const QString& message);
};

}  // namespace ui::screens
