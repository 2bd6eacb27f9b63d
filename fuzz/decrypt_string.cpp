// Encrypted texts from outside (pasted by a user, read from a file) through the session's
// decryption: codec recognition, format dispatch, the envelope readers. One session for the whole
// run, as the application keeps one; every input that gets as far as the envelope costs an
// Argon2id derivation, so this target runs slowly by design.
#include "encengine/textengine/Encryptor.h"
#include "fuzz/FuzzInput.h"
#include "fuzz/FuzzKeys.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::quietConsole();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static encengine::Encryptor session(fuzz::sessionPassword(), 0, 2, true);
    fuzz::expectEngineErrorsOnly([&] { session.decryptString(fuzz::textOf(data, size)); });
    return 0;
}
