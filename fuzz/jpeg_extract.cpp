// A JPEG file from outside through the steganogram reader: Extract::go on the file, the
// decoder's two outputs of the same scan, which must agree coefficient by coefficient, its
// decoders into block arrays, and the frame-header reader that gives the picture's size.
#include <memory>

#include "encengine/foundation/Platform.h"
#include "encengine/steganography/CoeffWrapper.h"
#include "encengine/steganography/Extract.h"
#include "encengine/steganography/HuffmanDecode.h"
#include "fuzz/FuzzInput.h"
#include "fuzz/FuzzKeys.h"

using namespace encengine;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::quietConsole();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const ByteArray key = fuzz::stegoKey();
    const std::string& path = fuzz::inputFile(data, size);
    fuzz::expectEngineErrorsOnly([&] { Extract::go(key, path); });

    const ByteArray bytes = fuzz::bytesOf(data, size);
    fuzz::expectEngineErrorsOnly([&] { encengine::platform::ImageSize::ofJpeg(bytes); });
    fuzz::expectEngineErrorsOnly([&] {
        const CoeffWrapper flags = HuffmanDecode(bytes).decode();
        const IntArray values = HuffmanDecode(bytes).decodeCoefficients();
        fuzz::require(values.size() == static_cast<std::size_t>(flags.getSize()),
                      "coefficient counts agree");
        for (std::size_t i = 0; i < values.size(); ++i) {
            const int expected = values[i] == 0 ? -1 : CoeffWrapper::f5Bit(values[i]);
            fuzz::require(flags.getBit(static_cast<int>(i)) == expected,
                          "F5 flags agree with the values");
        }
    });

    // The further decoders into block arrays, which nothing on the extraction path calls: the
    // arrays hold what a 512 x 512 picture needs, so larger frames end in their index errors.
    static HuffmanDecode::BlockBuffer luminance(4096);
    static const auto cb = std::make_shared<HuffmanDecode::BlockBuffer>(1024);
    static const auto cr = std::make_shared<HuffmanDecode::BlockBuffer>(1024);
    fuzz::expectEngineErrorsOnly([&] { HuffmanDecode(bytes).HuffDecode(luminance); });
    fuzz::expectEngineErrorsOnly([&] { HuffmanDecode(bytes).rawDecode(luminance); });
    fuzz::expectEngineErrorsOnly([&] {
        HuffmanDecode decoder(bytes);
        decoder.setCb(cb);
        decoder.setCr(cr);
        decoder.RGBdecode(luminance);
    });
    return 0;
}
