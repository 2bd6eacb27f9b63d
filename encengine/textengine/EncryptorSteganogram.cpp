// The session object's steganograms: a text encrypted into the current envelope and hidden by F5
// in a JPEG of a picture, verified by reading the file back; and the way back.
#include <fstream>
#include <string>
#include <system_error>

#include "encengine/foundation/Exceptions.h"
#include "encengine/foundation/Platform.h"
#include "encengine/steganography/Embed.h"
#include "encengine/steganography/Extract.h"
#include "encengine/steganography/JpegInfo.h"
#include "encengine/textengine/Encryptor.h"
#include "encengine/textengine/EncryptorHashing.h"
#include "encengine/textengine/TextRules.h"

namespace encengine {

namespace {

using hashing::SecretCopy;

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

// Deletes the output file when the export fails after the file was opened for writing.
class RemoveOnFailure final {
public:
    explicit RemoveOnFailure(std::filesystem::path file) : file(std::move(file)) {}
    ~RemoveOnFailure() {
        if (!armed) return;
        std::error_code ignored;
        if (!std::filesystem::is_directory(file, ignored)) std::filesystem::remove(file, ignored);
    }
    RemoveOnFailure(const RemoveOnFailure&) = delete;
    RemoveOnFailure& operator=(const RemoveOnFailure&) = delete;

    // Arms the deletion when the file can be opened for writing. The test opens it for
    // appending: a file already there keeps its contents, a missing one is created empty.
    void arm() { armed = std::ofstream(file, std::ios::binary | std::ios::app).is_open(); }
    void succeeded() { armed = false; }

private:
    std::filesystem::path file;
    bool armed = false;
};

}  // namespace

ByteArray Encryptor::steganogramKey(std::int32_t width, std::int32_t height) const {
    // Copied under the lock: wipeMasterKeys may zero-fill the hash at any moment.
    SecretCopy hash;
    {
        std::lock_guard<std::recursive_mutex> guard(instanceLock);
        if (!l0PWHashB) throw FatalError("MKE Error: Master Key is NULL");
        hash.bytes = *l0PWHashB;
    }
    // No separator between the two numbers: stored steganograms were made so.
    const ByteArray salt =
        text::asciiBytes((std::to_string(width) + std::to_string(height)).c_str());
    MessageKeys keys = deriveParamsScrypt(salt, kF5KeyLength, static_cast<int>(salt.size()), kAppTE,
                                          kScryptVersion, &hash.bytes);
    return std::move(keys.key);
}

void Encryptor::exportTextToSteganogram(const std::u16string& text, const RawImage& image,
                                        const std::filesystem::path& file, std::int32_t quality) {
    const std::int32_t width = image.getWidth();
    const std::int32_t height = image.getHeight();
    // A picture the format cannot hold is refused before anything is derived or written.
    JpegInfo::checkSize(width, height);
    const ByteArray envelope = encryptStringToBytesVer3(text, true);
    const SecretCopy key{steganogramKey(width, height)};
    const std::filesystem::path absolute = absolutePath(file);
    RemoveOnFailure output(absolute);
    // When the file cannot be opened, Embed::go reports it, and whatever is at the path stays.
    output.arm();
    Embed::go(key.bytes, envelope, image, absolute.string(), quality);
    if (importTextFromSteganogram(absolute, -1, -1) != text::trim(text)) {
        throw Exception("2000:: Verification Failed");
    }
    output.succeeded();
}

std::u16string Encryptor::importTextFromSteganogram(const std::filesystem::path& file,
                                                    std::int32_t width, std::int32_t height) {
    const std::filesystem::path absolute = absolutePath(file);
    if (width < 0 || height < 0) {
        const platform::ImageSize size = platform::ImageSize::ofJpegFile(absolute);
        width = size.width;
        height = size.height;
    }
    const SecretCopy key{steganogramKey(width, height)};
    return decryptStringFromBytesVerX(Extract::go(key.bytes, absolute.string()));
}

}  // namespace encengine
