// A picture from outside (picked from the photo library or the encrypted directory) through the
// session's steganogram import: the pixel size from the file's frame header, the F5 key from
// scrypt, the extraction and the decryption of what it yields. One session for the whole run;
// every input with a frame header costs a scrypt derivation, so this target runs slowly.
#include "encengine/textengine/Encryptor.h"
#include "fuzz/FuzzInput.h"
#include "fuzz/FuzzKeys.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::quietConsole();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static encengine::Encryptor session(fuzz::sessionPassword(), 0, 2, true);
    const std::string& path = fuzz::inputFile(data, size);
    fuzz::expectEngineErrorsOnly([&] { session.importTextFromSteganogram(path, -1, -1); });
    return 0;
}
