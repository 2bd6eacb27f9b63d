/*
 * Builds a text of system readings, each added through guarded so that a failing reading is
 * skipped, and hashes its UTF-8 bytes with SHA3. The wall clock reading sits outside guarded, so
 * its failure reaches the caller.
 */
#include "encengine/foundation/ExtendedEntropyProvider.h"

#include <functional>
#include <memory>
#include <string>

#include "encengine/foundation/Exceptions.h"
#include "encengine/foundation/Platform.h"
#include "encengine/foundation/SHA3Digest.h"
#include "encengine/foundation/Strings.h"

namespace encengine {

namespace {

std::u16string decimal(std::int64_t value) {
    const std::string digits = std::to_string(value);
    // The digits and a minus sign are ASCII, so widening each char keeps the text.
    return std::u16string(digits.begin(), digits.end());
}

// One item of the text: when anything inside it fails, the rest of it is skipped.
void guarded(const std::function<void()>& item) {
    // Only the Exception family is caught; anything else passes through.
    try {
        item();
    } catch (const Exception&) {
    }
}

}  // namespace

std::u16string ExtendedEntropyProvider::getSystemStateData() {
    std::u16string text;
    text.reserve(16);
    text += decimal(platform::SystemState::currentTimeMillis()) + u" ";
    guarded([&text] { text += decimal(platform::SystemState::nanoTime()) + u" "; });
    guarded([&text] { text += decimal(platform::SystemState::currentThreadId()) + u" "; });
    guarded([&text] { text += decimal(platform::SystemState::freeMemory()) + u" "; });
    // If the second hash fails, the first hash and its "-" stay in the text.
    guarded([&text] {
        text += decimal(platform::SystemState::identityHash(&text)) + u"-";
        const auto fresh = std::make_unique<std::u16string>();
        text += decimal(platform::SystemState::identityHash(fresh.get())) + u" ";
    });
    return text;
}

ByteArray ExtendedEntropyProvider::getSystemStateDataDigested() {
    // The text is ASCII, so its UTF-8 form has one byte per character.
    return getSHA3Hash(Strings::toUTF8ByteArray(getSystemStateData()), 256);
}

ByteArray ExtendedEntropyProvider::getSHA3Hash(const ByteArray& data, int bitLength) {
    SHA3Digest digest(bitLength);
    // E.g. 256 bits gives a 32-byte output.
    ByteArray out(static_cast<std::size_t>(bitLength / 8));
    digest.update(data, 0, static_cast<int>(data.size()));
    digest.doFinal(out, 0);
    return out;
}

}  // namespace encengine
