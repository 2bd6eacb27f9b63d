// The session object's text layer: the version-3 envelope, its printable forms, the version
// dispatch, the per-message key derivations and the compression wrappers.
#include <argon2.h>
#include <libscrypt.h>

#include <algorithm>

#include "encengine/foundation/Argon2Params.h"
#include "encengine/foundation/Arrays.h"
#include "encengine/foundation/Blake2bDigest.h"
#include "encengine/foundation/HKDFBytesGenerator.h"
#include "encengine/foundation/HKDFParameters.h"
#include "encengine/foundation/SHA3Digest.h"
#include "encengine/foundation/ScryptParams.h"
#include "encengine/foundation/Strings.h"
#include "encengine/textengine/Base32EAM.h"
#include "encengine/textengine/Encryptor.h"
#include "encengine/textengine/EncryptorHashing.h"
#include "encengine/textengine/EncryptorPI.h"
#include "encengine/textengine/Helpers.h"
#include "encengine/textengine/LinearRegex.h"
#include "encengine/textengine/LzmaStream.h"
#include "encengine/textengine/TextRules.h"
#include "encengine/textengine/ZinBase10.h"
#include "encengine/textengine/ZinBase64.h"
#include "encengine/textengine/ZlibStream.h"

namespace encengine {

namespace {

using Lock = std::lock_guard<std::recursive_mutex>;
using hashing::SecretCopy;
using hashing::SecretText;

constexpr int kVersion3 = 3;
constexpr int kArgon2OutputBytes = 256;
// The text engine's application code.
constexpr std::int32_t kAppTE = 2;

// HKDF over SHA3-512 of one Argon2id output, with a generator of its own.
ByteArray expand(const ByteArray& secret, const char* salt, const char* info, int length) {
    ByteArray out(static_cast<std::size_t>(length));
    HKDFBytesGenerator hkdf(std::make_shared<SHA3Digest>(512));
    hkdf.init(
        std::make_shared<HKDFParameters>(secret, text::asciiBytes(salt), text::asciiBytes(info)));
    hkdf.generateBytes(out, 0, length);
    return out;
}

int saltLengthOf(const AlgorithmBean& row) {
    return std::min(row.getBlockSize(), 256) / 8;
}

bool containsUnit(const std::u16string& s, char16_t c) {
    return s.find(c) != std::u16string::npos;
}

bool allDigits(const std::u16string& s) {
    return !s.empty() &&
           std::all_of(s.begin(), s.end(), [](char16_t c) { return c >= u'0' && c <= u'9'; });
}

const LinearRegex& base32Text() {
    static const LinearRegex regex(Base32EAM::getAlphabetRegex());
    return regex;
}

}  // namespace

// --- writing ----------------------------------------------------------------------------------

std::u16string Encryptor::encryptString(const std::u16string& text, std::int32_t encoding,
                                        std::int32_t spacing, bool compress) {
    std::u16string printable;
    {
        const ByteArray envelope = encryptStringToBytesVer3(text, compress);
        if (encoding == 1) {
            printable = Base32EAM::encode(envelope);
        } else if (encoding == 2) {
            printable = ZinBase10::encode(envelope);
        } else {
            printable = Strings::fromByteArray(ZinBase64::encode(envelope)) + u"!";
        }
    }
    if (spacing > 0) printable = Helpers::insertTextPeriodically(printable, u" ", spacing);
    const SecretText decrypted{decryptString(printable)};
    const SecretText trimmed{text::trim(text)};
    if (decrypted.text != trimmed.text) {
        throw Exception("Unexpected error during encryption process - CODE BTV31.");
    }
    return printable;
}

std::u16string Encryptor::encryptString(const std::u16string& text, std::int32_t encoding,
                                        std::int32_t spacing) {
    return encryptString(text, encoding, spacing, true);
}

ByteArray Encryptor::encryptStringToBytesVer3(const std::u16string& text, bool compress) {
    SecretCopy plain{Strings::toUTF8ByteArray(SecretText{text::trim(text)}.text)};
    // The code is read once: the header, the keys and the cipher all follow this one row.
    const std::int32_t code = encryptAlgorithmCode;
    const AlgorithmBean& row = rowOf(code);
    const ByteArray salt = takeSalt(saltLengthOf(row));
    const MessageKeys keys =
        deriveParamsArgon2id(salt, std::nullopt, row.getKeySize() / 8, row.getBlockSize() / 8,
                             std::nullopt, kAppTE, kVersion3);
    // The flag stays with this encryption until it is done.
    bool zipped = false;
    ByteArray payload;
    if (compress) {
        payload = LzmaStream::compress(plain.bytes);
        zipped = payload.size() <= plain.bytes.size();
        if (!zipped) payload = std::move(plain.bytes);
    } else {
        payload = std::move(plain.bytes);
    }
    const auto header =
        static_cast<std::int8_t>((zipped ? 0x80 : 0) | (kVersion3 << 4) | (code & 0x0F));
    ByteArray associated = salt;
    associated.push_back(header);
    ByteArray envelope = salt;
    const ByteArray body = encryptEAX(row, std::move(payload), keys.key, keys.nonce, associated);
    envelope.insert(envelope.end(), body.begin(), body.end());
    envelope.push_back(header);
    lastEncZipped = zipped;
    return envelope;
}

ByteArray Encryptor::encryptStringToBytesVer3(const std::u16string& text) {
    return encryptStringToBytesVer3(text, true);
}

// --- reading ----------------------------------------------------------------------------------

std::u16string Encryptor::decryptString(const std::u16string& text) {
    const ReadingScope reading(*this);
    const std::u16string s = text::strip(text);
    const std::u16string head = s.substr(0, std::min<std::size_t>(s.size(), 1000));
    if ((!s.empty() && s.back() == u'!') || containsUnit(head, u'-'))
        return decryptStringVerX(s, head);
    return decryptStringVerAlt(s);
}

std::u16string Encryptor::decryptStringVerX(const std::u16string& text,
                                            const std::u16string& head) {
    const ReadingScope reading(*this);
    // Older printable forms put a prefix before the base-64 text, ending in "=" or "/", and
    // wrote "-" between pieces. The usual text needs none of this and is not copied.
    std::u16string changed;
    const std::u16string* s = &text;
    if (containsUnit(head, u'=')) {
        changed = text.substr(text.rfind(u'=') + 1);
        s = &changed;
    } else if (containsUnit(head, u'/')) {
        changed = text.substr(text.rfind(u'/') + 1);
        s = &changed;
    }
    if (containsUnit(head, u'-')) {
        if (s != &changed) changed = text;
        s = &changed;
        changed.erase(std::remove(changed.begin(), changed.end(), u'-'), changed.end());
        std::replace(changed.begin(), changed.end(), u'~', u']');
        std::replace(changed.begin(), changed.end(), u'.', u')');
    }
    ByteArray bytes = text::needsStrip(*s) ? Strings::toUTF8ByteArray(text::strip(*s))
                                           : Strings::toUTF8ByteArray(*s);
    if (bytes.empty()) throw IndexError("empty encrypted text");
    if (bytes.back() == '!') bytes.pop_back();
    return decryptStringFromBytesVerX(ZinBase64::decode(bytes));
}

std::u16string Encryptor::decryptStringVerAlt(const std::u16string& text) {
    const ReadingScope reading(*this);
    // A decimal text whose envelope names an unknown format version keeps that diagnosis even
    // when the later readers fail too.
    std::exception_ptr kept;
    if (allDigits(text)) {
        try {
            return decryptStringFromBytesVerX(ZinBase10::decode(text));
        } catch (const DataFormatError& e) {
            if (e.getMessage().rfind("3000::", 0) == 0) kept = std::current_exception();
        } catch (const Exception&) {
            // Not a decimal envelope after all: the next reader tries.
        }
    }
    const std::u16string upper = Strings::toUpperCase(text);
    if (base32Text().matchesWhole(upper)) {
        try {
            return decryptStringFromBytesVerX(Base32EAM::decode(upper));
        } catch (const Exception&) {
            // Not a base-32 envelope: the oldest reader has the last word.
        }
    }
    if (kept) std::rethrow_exception(kept);
    return decryptStringVer1(text);
}

std::u16string Encryptor::decryptStringFromBytesVerX(const ByteArray& bytes) {
    const ReadingScope reading(*this);
    if (bytes.empty()) throw IndexError("empty envelope");
    const std::int8_t header = bytes.back();
    const int version = (header >> 4) & 7;
    if (version == 3) return decryptStringFromBytesVer3(bytes, header);
    if (version == 2) return decryptStringFromBytesVer2(bytes, header);
    throw DataFormatError("3000::" + std::to_string(version));
}

Encryptor::EnvelopeParts Encryptor::openEnvelope(const ByteArray& bytes, std::int8_t header) {
    // Recorded first and kept whatever follows, so a failure reports the envelope's algorithm.
    const std::int32_t code = header & 0x0F;
    recordReading(code, (header & 0x80) != 0);
    const auto found = availableAlgorithms.find(code);
    if (found == availableAlgorithms.end()) throw UnknownAlgorithmError();
    const AlgorithmBean& row = *found->second;
    const int saltLength = saltLengthOf(row);
    const int length = static_cast<int>(bytes.size());
    ByteArray salt = Helpers::getSubarray(bytes, 0, saltLength);
    return {row, std::move(salt), Helpers::getSubarray(bytes, saltLength, length - 1 - saltLength)};
}

std::u16string Encryptor::decryptStringFromBytesVer3(const ByteArray& bytes, std::int8_t header) {
    const ReadingScope reading(*this);
    const EnvelopeParts parts = openEnvelope(bytes, header);
    const AlgorithmBean& row = parts.row;
    const MessageKeys keys =
        deriveParamsArgon2id(parts.salt, std::nullopt, row.getKeySize() / 8, row.getBlockSize() / 8,
                             std::nullopt, kAppTE, kVersion3);
    ByteArray associated = parts.salt;
    associated.push_back(header);
    const SecretCopy plain{decryptEAX(row, parts.body, keys.key, keys.nonce, associated)};
    const SecretCopy payload{decompressByteArrayLZMA(plain.bytes, true)};
    return Strings::fromUTF8ByteArray(payload.bytes);
}

// --- keys -------------------------------------------------------------------------------------

Encryptor::MessageKeys Encryptor::deriveParamsArgon2id(const ByteArray& salt,
                                                       std::optional<std::int8_t> paramsByte,
                                                       int keyLength, int nonceLength,
                                                       std::optional<int> authKeyLength,
                                                       std::optional<std::int32_t> appCode,
                                                       std::optional<std::int32_t> version) const {
    // Copied under the lock, checked and used outside it.
    SecretCopy master, hashB;
    ByteArrayPtr integrity;
    {
        Lock guard(instanceLock);
        if (!l0PWHash || !l0PWHashV3 || !l0PWHashB)
            throw FatalError("MKE Error: Master Key is NULL");
        master.bytes = *l0PWHashV3;
        hashB.bytes = *l0PWHashB;
        integrity = masterKeyIntegrityCheck;
    }
    Blake2bDigest blake(512);
    const ByteArray check = hashing::digestOf(blake, master.bytes, hashB.bytes);
    if (!integrity || !Arrays::constantTimeAreEqual(check, *integrity)) {
        throw FatalError("MKE Error: Master Key verification failed.");
    }
    if (!appCode) throw NullReferenceError("the application code is absent");
    if (!version) throw NullReferenceError("the format version is absent");
    const Argon2Params params = Argon2Params::getParameters(*appCode, *version, paramsByte);
    checkArrayLength(keyLength);
    checkArrayLength(nonceLength);
    if (authKeyLength) checkArrayLength(*authKeyLength);

    SecretCopy out;
    out.bytes.resize(kArgon2OutputBytes);
    const int rc = argon2id_hash_raw(
        static_cast<std::uint32_t>(params.getT()), static_cast<std::uint32_t>(params.getM()),
        static_cast<std::uint32_t>(params.getH()), master.bytes.data(), master.bytes.size(),
        salt.data(), salt.size(), out.bytes.data(), out.bytes.size());
    if (rc != ARGON2_OK)
        throw CryptoException(std::string("Argon2id failed: ") + argon2_error_message(rc));

    MessageKeys keys;
    keys.key = expand(out.bytes, "cipHoldTag", "encKeyInfo", keyLength);
    if (authKeyLength)
        keys.authKey = expand(out.bytes, "macLinkTurn", "authKeyInfo", *authKeyLength);
    keys.nonce = expand(out.bytes, "ivPathRow", "nonceInfo", nonceLength);
    return keys;
}

Encryptor::MessageKeys Encryptor::deriveParamsScrypt(const ByteArray& salt, int keyLength,
                                                     int nonceLength,
                                                     std::optional<std::int32_t> appCode,
                                                     std::optional<std::int32_t> version,
                                                     const ByteArray* password) const {
    const ScryptParams params = appCode && version ? ScryptParams::getParameters(*appCode, *version)
                                                   : ScryptParams::getDefaultParameters();
    checkArrayLength(keyLength);
    checkArrayLength(nonceLength);
    SecretCopy secret;
    if (password != nullptr) {
        secret.bytes = *password;
    } else {
        Lock guard(instanceLock);
        if (!l0PWHash) throw FatalError("MKE Error: Master Key is NULL");
        secret.bytes = *l0PWHash;
    }
    SecretCopy out;
    out.bytes.resize(static_cast<std::size_t>(keyLength) + static_cast<std::size_t>(nonceLength));
    const int rc = libscrypt_scrypt(
        reinterpret_cast<const std::uint8_t*>(secret.bytes.data()), secret.bytes.size(),
        reinterpret_cast<const std::uint8_t*>(salt.data()), salt.size(),
        static_cast<std::uint64_t>(params.getN()), static_cast<std::uint32_t>(params.getR()),
        static_cast<std::uint32_t>(params.getP()),
        reinterpret_cast<std::uint8_t*>(out.bytes.data()), out.bytes.size());
    if (rc != 0) throw CryptoException("scrypt failed");
    MessageKeys keys;
    keys.key.assign(out.bytes.begin(), out.bytes.begin() + keyLength);
    keys.nonce.assign(out.bytes.begin() + keyLength, out.bytes.end());
    return keys;
}

// --- EAX --------------------------------------------------------------------------------------

ByteArray Encryptor::encryptEAX(const AlgorithmBean& row, ByteArray data, const ByteArray& key,
                                const ByteArray& nonce, const ByteArray& associatedData) const {
    return EncryptorPI().encryptByteArrayEAX(nonce, key, std::move(data), &associatedData, &row);
}

ByteArray Encryptor::decryptEAX(const AlgorithmBean& row, const ByteArray& data,
                                const ByteArray& key, const ByteArray& nonce,
                                const ByteArray& associatedData) const {
    return EncryptorPI().decryptByteArrayEAX(nonce, key, data, &associatedData, &row);
}

ByteArray Encryptor::encryptEAX(const ByteArray& data, const ByteArray& key, const ByteArray& nonce,
                                const ByteArray& associatedData) const {
    return encryptEAX(rowOf(encryptAlgorithmCode), data, key, nonce, associatedData);
}

ByteArray Encryptor::decryptEAX(const ByteArray& data, const ByteArray& key, const ByteArray& nonce,
                                const ByteArray& associatedData) const {
    return decryptEAX(rowOf(readingCode()), data, key, nonce, associatedData);
}

// --- compression ------------------------------------------------------------------------------

ByteArray Encryptor::keepShorter(ByteArray stream, const ByteArray& data, bool keepIfShorter) {
    const bool zipped = !(keepIfShorter && stream.size() > data.size());
    lastEncZipped = zipped;
    return zipped ? stream : data;
}

ByteArray Encryptor::compressByteArrayLZMA(const ByteArray& data, bool keepIfShorter) {
    return keepShorter(LzmaStream::compress(data), data, keepIfShorter);
}

ByteArray Encryptor::compressByteArrayLZMA(const ByteArray& data) {
    return compressByteArrayLZMA(data, false);
}

ByteArray Encryptor::decompressByteArrayLZMA(const ByteArray& data, bool onlyIfZipped) {
    if (onlyIfZipped && !readingZipped()) return data;
    return LzmaStream::decompress(data);
}

ByteArray Encryptor::decompressByteArrayLZMA(const ByteArray& data) {
    return decompressByteArrayLZMA(data, false);
}

ByteArray Encryptor::zipByteArray(const ByteArray& data, bool keepIfShorter) {
    return keepShorter(ZlibStream::deflate(data), data, keepIfShorter);
}

ByteArray Encryptor::zipByteArray(const ByteArray& data) {
    return zipByteArray(data, false);
}

ByteArray Encryptor::unzipByteArray(const ByteArray& data, bool onlyIfZipped) {
    if (onlyIfZipped && !readingZipped()) return data;
    return ZlibStream::inflate(data);
}

ByteArray Encryptor::unzipByteArray(const ByteArray& data) {
    return unzipByteArray(data, false);
}

}  // namespace encengine
