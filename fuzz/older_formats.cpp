// The two older formats past their checks: fuzzed payloads sealed in valid envelopes, so that the
// readers behind the tag and the CBC layer run on them (Inflate, the UTF-8 check of version 2,
// the checksum of the oldest form). One session for the whole run; the oldest form needs no key
// derivation per text, a version-2 envelope one scrypt derivation (the reader's own).
//
// The first input byte chooses: bit 0 version 2 or the oldest form; bit 1 the compression flag;
// bit 2, with the flag, whether the rest is deflated here (a valid stream of it) or is the
// stream itself; bit 3, for the oldest form, whether the checksum prefix is made right or taken
// from the input; bits 4..7 the algorithm code (0 to 8). The rest is the payload.
#include <algorithm>
#include <map>
#include <optional>

#include "encengine/foundation/Strings.h"
#include "encengine/textengine/Base64.h"
#include "encengine/textengine/Encryptor.h"
#include "encengine/textengine/EncryptorPI.h"
#include "encengine/textengine/ZinBase64.h"
#include "encengine/textengine/ZlibStream.h"
#include "fuzz/FuzzInput.h"
#include "fuzz/FuzzKeys.h"
#include "fuzz/FuzzText.h"

using encengine::ByteArray;
using encengine::Encryptor;

namespace {

Encryptor& session() {
    static Encryptor instance(fuzz::sessionPassword(), 0, 2, true);
    return instance;
}

// The lenient decoding by lead bytes (what a reader makes of its payload); absent when a
// sequence runs past the end.
std::optional<std::u16string> lenientText(const ByteArray& bytes) {
    try {
        return encengine::Strings::fromUTF8ByteArray(bytes);
    } catch (const encengine::IndexError&) {
        return std::nullopt;
    }
}

// RFC 3629 UTF-8 is exactly what decodes to a text whose encoding gives the same bytes back.
bool wellFormed(const ByteArray& bytes) {
    const std::optional<std::u16string> text = lenientText(bytes);
    if (!text) return false;
    const std::optional<ByteArray> again = fuzz::plainUtf8(*text);
    return again && *again == bytes;
}

// A version-2 envelope as its writer made it: salt, EAX without associated data under the scrypt
// keys of the salt, header. One salt per code for the whole run, so that the keys are derived
// here once.
ByteArray version2Envelope(std::int32_t code, const ByteArray& payload, bool zipped) {
    struct Keys {
        ByteArray salt, key, nonce;
    };
    static std::map<std::int32_t, Keys> cache;
    const Encryptor::Row row = Encryptor::getAlgorithmBean(code);
    auto found = cache.find(code);
    if (found == cache.end()) {
        const int saltLength = std::min(row->getBlockSize(), 256) / 8;
        ByteArray salt = Encryptor::getRandomBA(saltLength);
        Encryptor::MessageKeys keys =
            session().deriveParamsScrypt(salt, row->getKeySize() / 8, saltLength, 2, 2, nullptr);
        found = cache.emplace(code, Keys{salt, keys.key, keys.nonce}).first;
    }
    const Keys& keys = found->second;
    ByteArray envelope = keys.salt;
    const ByteArray body = encengine::EncryptorPI().encryptByteArrayEAX(
        keys.nonce, keys.key, payload, nullptr, row.get());
    envelope.insert(envelope.end(), body.begin(), body.end());
    envelope.push_back(static_cast<std::int8_t>((zipped ? 0x80 : 0) | 0x20 | code));
    return envelope;
}

// A text of the oldest form: CBC under the session's vault over the plain bytes (the 8-byte
// prefix included), URL-safe base 64 with "!" for "-", the algorithm's closing letter.
std::u16string version1Text(std::int32_t code, const ByteArray& plain, bool zipped) {
    session().changeCurrentAlgorithm(code);
    const ByteArray sealed = session().encrypt(plain, session().getEncKey());
    std::u16string printed = encengine::Base64(true).encodeToString(sealed);
    std::replace(printed.begin(), printed.end(), u'-', u'!');
    return printed + Encryptor::getOneCharCode(code, zipped);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::quietConsole();
    session();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::uint8_t mode = data[0];
    const bool version2 = (mode & 1) != 0;
    const bool zipped = (mode & 2) != 0;
    const bool deflateHere = (mode & 4) != 0;
    const bool rightChecksum = (mode & 8) == 0;
    const std::int32_t code = (mode >> 4) % 9;
    ByteArray payload = fuzz::bytesOf(data + 1, size - 1);

    // What the reader must find after the compression layer.
    ByteArray stream = payload;
    if (zipped && deflateHere) stream = encengine::ZlibStream::deflate(payload);
    // Inflate raises for a stream that is damaged, cut short or needs a dictionary: then the
    // reader must refuse the payload.
    std::optional<ByteArray> inflated = stream;
    if (zipped) {
        try {
            inflated = encengine::ZlibStream::inflate(stream);
        } catch (const encengine::DataFormatError&) {
            inflated.reset();
        }
    }

    if (version2) {
        const ByteArray envelope = version2Envelope(code, stream, zipped);
        // Every printable form reads the same envelope: base 64 here, the shortest way in.
        const std::u16string text =
            encengine::Strings::fromByteArray(encengine::ZinBase64::encode(envelope)) + u"!";
        std::optional<std::u16string> got;
        try {
            got = session().decryptString(text);
        } catch (const encengine::DataFormatError&) {
        }
        if (inflated && wellFormed(*inflated)) {
            fuzz::require(got && *got == *lenientText(*inflated), "version 2 gives its payload");
        } else {
            fuzz::require(!got, "version 2 refuses a payload that is not UTF-8");
        }
        return 0;
    }

    // The oldest form: the 8-byte prefix carries bytes 0 and 2 of the short hash of the text
    // after it at 1 and 3, inside the Deflate stream when there is one. A stream from the input
    // is sealed as it is.
    ByteArray sealed = payload;
    std::optional<ByteArray> read = inflated;
    if (!zipped || deflateHere) {
        if (rightChecksum && payload.size() >= 8) {
            const ByteArray hash =
                Encryptor::getShortHash(ByteArray(payload.begin() + 8, payload.end()));
            payload[1] = hash[0];
            payload[3] = hash[2];
        }
        read = payload;
        sealed = zipped ? encengine::ZlibStream::deflate(payload) : payload;
    }
    const std::u16string text = version1Text(code, sealed, zipped);
    bool sums = false;
    if (read && read->size() >= 8) {
        const ByteArray hash = Encryptor::getShortHash(ByteArray(read->begin() + 8, read->end()));
        sums = (*read)[1] == hash[0] && (*read)[3] == hash[2];
    }
    std::optional<std::u16string> got;
    try {
        got = session().decryptString(text);
    } catch (const encengine::Exception&) {
    }
    if (sums) {
        const std::optional<std::u16string> expected =
            lenientText(ByteArray(read->begin() + 8, read->end()));
        fuzz::require(got == expected, "the oldest form gives its text");
    } else {
        fuzz::require(!got, "the oldest form refuses a wrong checksum");
    }
    return 0;
}
