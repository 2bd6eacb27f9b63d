// The session object's steganograms: a text encrypted into the current envelope and hidden by F5
// in a JPEG of a picture, verified by reading the file back; and the way back.
#include <chrono>
#include <future>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <system_error>

#include "encengine/foundation/Exceptions.h"
#include "encengine/foundation/Platform.h"
#include "encengine/steganography/Embed.h"
#include "encengine/steganography/Extract.h"
#include "encengine/steganography/FileOutputStream.h"
#include "encengine/steganography/JpegInfo.h"
#include "encengine/steganography/KeyedPermutation.h"
#include "encengine/steganography/ReplacingFile.h"
#include "encengine/textengine/Encryptor.h"
#include "encengine/textengine/EncryptorHashing.h"
#include "encengine/textengine/TextRules.h"

namespace encengine {

namespace {

using hashing::SecretCopy;
using hashing::SecretText;

constexpr int kF5KeyLength = 64;
// scrypt with the costs of the text engine's (application 2) format version 2.
constexpr std::int32_t kAppTE = 2;
constexpr std::int32_t kScryptVersion = 2;

std::filesystem::path absolutePath(const std::filesystem::path& file) {
    std::error_code ec;
    std::filesystem::path absolute = std::filesystem::absolute(file, ec);
    if (ec) throw IOError("no absolute path for " + file.string() + ": " + ec.message());
    return absolute;
}

[[noreturn]] void keysWiped() {
    throw FatalError("MKE Error: Master Key is NULL");
}

[[noreturn]] void outOfMemory() {
    throw RuntimeError("Not enough memory for the steganogram");
}

// Runs `task` on a thread of its own when one can be had, else when its result is asked for.
template <typename Task>
auto beside(const Task& task) -> std::future<decltype(task())> {
    try {
        return std::async(std::launch::async, task);
    } catch (const std::system_error&) {
        return std::async(std::launch::deferred, task);
    }
}

// The F5 key of a picture size and its key stream, with the permutation drawn or being drawn.
struct F5Order {
    SecretCopy key;
    std::unique_ptr<KeyedPermutation> keyed;
};

}  // namespace

std::optional<ByteArray> Encryptor::steganogramHash() const {
    // Copied under the lock: wipeMasterKeys may zero-fill the hash at any moment.
    std::lock_guard<std::recursive_mutex> guard(instanceLock);
    if (!l0PWHashB) return std::nullopt;
    return *l0PWHashB;
}

ByteArray Encryptor::steganogramKey(std::int32_t width, std::int32_t height) const {
    std::optional<ByteArray> copy = steganogramHash();
    if (!copy) keysWiped();
    const SecretCopy hash{std::move(*copy)};
    return steganogramKey(width, height, hash.bytes);
}

ByteArray Encryptor::steganogramKey(std::int32_t width, std::int32_t height,
                                    const ByteArray& passwordHash) const {
    // No separator between the two numbers: stored steganograms were made so.
    const ByteArray salt =
        text::asciiBytes((std::to_string(width) + std::to_string(height)).c_str());
    MessageKeys keys = deriveParamsScrypt(salt, kF5KeyLength, static_cast<int>(salt.size()), kAppTE,
                                          kScryptVersion, &passwordHash);
    return std::move(keys.key);
}

void Encryptor::exportTextToSteganogram(const std::u16string& text, const RawImage& image,
                                        const std::filesystem::path& file, std::int32_t quality) {
    try {
        exportSteganogram(text, image, file, quality);
    } catch (const std::bad_alloc&) {
        outOfMemory();
    }
}

std::u16string Encryptor::importTextFromSteganogram(const std::filesystem::path& file,
                                                    std::int32_t width, std::int32_t height) {
    try {
        return importSteganogram(file, width, height);
    } catch (const std::bad_alloc&) {
        outOfMemory();
    }
}

void Encryptor::exportSteganogram(const std::u16string& text, const RawImage& image,
                                  const std::filesystem::path& file, std::int32_t quality) {
    const std::int32_t width = image.getWidth();
    const std::int32_t height = image.getHeight();
    // A picture the format cannot hold is refused before anything is derived or written.
    const int coefficients = JpegInfo::coefficientCount(width, height);
    const std::filesystem::path absolute = absolutePath(file);
    // Written under a temporary name beside the path, which must hold a regular file or
    // nothing, and put in place once verified; a failure removes only the temporary file.
    ReplacingFile output(absolute.string());

    // The F5 key and the permutation it draws need only the password and the picture's size:
    // they are derived and drawn on other threads while the text is encrypted. The hash is
    // copied once, here: the derivation and the read-back's fallback both use this copy.
    std::optional<ByteArray> copy = steganogramHash();
    const SecretCopy hash{copy ? std::move(*copy) : ByteArray()};
    std::future<F5Order> ordering;
    if (copy) {
        ordering = beside([this, &hash, width, height, coefficients] {
            F5Order order{SecretCopy{steganogramKey(width, height, hash.bytes)}, nullptr};
            order.keyed = std::make_unique<KeyedPermutation>(order.key.bytes, coefficients);
            return order;
        });
    }
    const ByteArray envelope = encryptStringToBytesVer3(text, true);
    if (!copy) keysWiped();  // after the encryption's own errors, as when it ran first
    F5Order order = ordering.get();
    {
        FileOutputStream stream(output.descriptor(), absolute.string());
        Embed::go(*order.keyed, envelope, image, stream, quality);
    }

    // The read-back takes the file as it is on the disk and decodes it again. What only the
    // password and the picture's size decide is the same as for the writing and kept from it:
    // the key, its permutation and the key stream after it.
    ByteArray written = output.readBack();
    const platform::ImageSize size = platform::ImageSize::ofJpeg(written);
    const CoeffWrapper coeff = Extract::decode(std::move(written));
    ByteArray extracted;
    if (size.width == width && size.height == height && coeff.getSize() == order.keyed->size()) {
        order.keyed->rewind();
        extracted = Extract::fromCoefficients(*order.keyed, coeff);
    } else {
        // A frame other than the one written: read as any imported file would be.
        const SecretCopy key{steganogramKey(size.width, size.height, hash.bytes)};
        extracted = Extract::fromCoefficients(key.bytes, coeff);
    }
    // The text read back is the plain text again: compared where the trimmed text lies, and
    // wiped before it is freed.
    const SecretText readBack{decryptStringFromBytesVerX(extracted)};
    if (readBack.text != text::trimmedView(text)) {
        throw Exception("2000:: Verification Failed");
    }
    output.commit();
}

std::u16string Encryptor::importSteganogram(const std::filesystem::path& file, std::int32_t width,
                                            std::int32_t height) {
    const std::string path = absolutePath(file).string();
    std::optional<ByteArray> carrier;
    if (width < 0 || height < 0) {
        carrier = Extract::readCarrier(path);
        const platform::ImageSize size = platform::ImageSize::ofJpeg(*carrier);
        width = size.width;
        height = size.height;
    }
    std::optional<ByteArray> copy = steganogramHash();
    if (!copy) keysWiped();
    const SecretCopy hash{std::move(*copy)};

    // The key is derived on another thread while the scan is decoded here; its key stream
    // then runs ahead as far as the coefficients decoded so far will consume, and the
    // permutation is drawn once they are all there.
    std::future<F5Order> ordering = beside([this, &hash, width, height] {
        F5Order order{SecretCopy{steganogramKey(width, height, hash.bytes)}, nullptr};
        order.keyed = std::make_unique<KeyedPermutation>(order.key.bytes);
        return order;
    });
    std::optional<F5Order> order;
    const auto keyReady = [&] {
        if (!order && ordering.wait_for(std::chrono::seconds(0)) == std::future_status::ready)
            order.emplace(ordering.get());
        return order.has_value();
    };
    std::optional<CoeffWrapper> coeff;
    try {
        coeff.emplace(Extract::decode(carrier ? std::move(*carrier) : Extract::readCarrier(path),
                                      [&](std::int64_t coefficients) {
                                          if (keyReady())
                                              order->keyed->streamAhead(4 * coefficients);
                                      }));
    } catch (const Exception&) {
        // A failure of the key derivation comes first, as when the key is derived before the
        // file is read.
        if (ordering.valid()) ordering.get();
        throw;
    }
    if (!order) order.emplace(ordering.get());
    return decryptStringFromBytesVerX(Extract::fromCoefficients(*order->keyed, *coeff));
}

}  // namespace encengine
