// decrypt_string's reading of encrypted texts, on compact texts (fuzz/FuzzText.h): a run of
// units costs two input bytes, so that texts grow cheaply past the readers' pieces and past the
// 64 KiB of envelope up to which a key derivation borrows the session's work area
// (Encryptor::kWorkAreaText; a base-64 text of about 87,400 units, base 32 of 104,900, decimal of
// 157,900), with units of every UTF-8 length among the digits. One session for the whole run;
// every text that gets as far as an envelope costs an Argon2id derivation, so this target runs
// slowly by design.
#include "encengine/textengine/Encryptor.h"
#include "fuzz/FuzzInput.h"
#include "fuzz/FuzzKeys.h"
#include "fuzz/FuzzText.h"

namespace {

// Past the largest of the thresholds above, the decimal text of a 64 KiB envelope.
constexpr std::size_t kMaxUnits = std::size_t{1} << 18;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::quietConsole();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static encengine::Encryptor session(fuzz::sessionPassword(), 0, 2, true);
    const std::u16string text = fuzz::compactTextOf(data, size, kMaxUnits);
    fuzz::expectEngineErrorsOnly([&] { session.decryptString(text); });
    return 0;
}
