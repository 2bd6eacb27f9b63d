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
#include "encengine/foundation/LargeBuffer.h"
#include "encengine/foundation/SHA3Digest.h"
#include "encengine/foundation/ScryptParams.h"
#include "encengine/foundation/Strings.h"
#include "encengine/textengine/Base32EAM.h"
#include "encengine/textengine/Encryptor.h"
#include "encengine/textengine/EncryptorHashing.h"
#include "encengine/textengine/EncryptorPI.h"
#include "encengine/textengine/Helpers.h"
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

// The longest tag of a row: one block of at most 256 bits.
constexpr std::size_t kLongestTag = 32;

bool containsUnit(std::u16string_view s, char16_t c) {
    return s.find(c) != std::u16string_view::npos;
}

bool allDigits(std::u16string_view s) {
    return !s.empty() &&
           std::all_of(s.begin(), s.end(), [](char16_t c) { return c >= u'0' && c <= u'9'; });
}

}  // namespace

// --- writing ----------------------------------------------------------------------------------

std::u16string Encryptor::encryptString(const std::u16string& text, std::int32_t encoding,
                                        std::int32_t spacing, bool compress) {
    const bool base64 = encoding != 1 && encoding != 2;
    ByteArray envelope = sealEnvelope(text, compress, base64);
    std::u16string printable;
    if (encoding == 1) {
        printable = Base32EAM::encode(envelope);
    } else if (encoding == 2) {
        printable = ZinBase10::encode(envelope);
    } else {
        reserveFresh(printable, ZinBase64::encodedLength(envelope.size()) + 1);
        ZinBase64::encode(envelope, printable);
        printable.push_back(u'!');
    }
    if (spacing > 0) printable = Helpers::insertTextPeriodically(printable, u" ", spacing);
    // decryptString of the result must give the trimmed text. It is read as decryptString reads
    // it, into the envelope's memory (no longer needed), and compared without being made text.
    const Payload check = readPrintable(printable, std::move(envelope));
    if (!Strings::equalsUTF8(text::trimmedView(text), check.data(), check.size())) {
        throw Exception("Unexpected error during encryption process - CODE BTV31.");
    }
    return printable;
}

std::u16string Encryptor::encryptString(const std::u16string& text, std::int32_t encoding,
                                        std::int32_t spacing) {
    return encryptString(text, encoding, spacing, true);
}

ByteArray Encryptor::encryptStringToBytesVer3(const std::u16string& text, bool compress) {
    return sealEnvelope(text, compress, false);
}

ByteArray Encryptor::encryptStringToBytesVer3(const std::u16string& text) {
    return encryptStringToBytesVer3(text, true);
}

ByteArray Encryptor::sealEnvelope(const std::u16string& text, bool compress, bool roomForBase64) {
    const std::u16string_view plainText = text::trimmedView(text);
    // Measured (and its surrogates checked) first: a text without UTF-8 form fails before
    // anything is derived.
    const std::size_t plainLength = Strings::utf8Length(plainText);
    // The code is read once: the header, the keys and the cipher all follow this one row.
    const std::int32_t code = encryptAlgorithmCode;
    const AlgorithmBean& row = rowOf(code);
    const ByteArray salt = takeSalt(saltLengthOf(row));
    const MessageKeys keys =
        deriveArgon2id(salt, std::nullopt, row.getKeySize() / 8, row.getBlockSize() / 8,
                       std::nullopt, kAppTE, kVersion3, plainLength <= kWorkAreaText);
    // The envelope grows in one buffer: the salt, the payload (enciphered where it lies), the
    // tag and the header byte.
    auto room = [&](std::size_t payload) {
        const std::size_t sealed = salt.size() + payload + kLongestTag + 1;
        // The base-64 text and its "!", padded to whole groups of four.
        return roomForBase64 ? std::max(sealed, ZinBase64::encodedLength(sealed) + 4) : sealed;
    };
    // The flag stays with this encryption until it is done.
    bool zipped = false;
    ByteArray envelope;
    if (compress) {
        SecretCopy plain;
        reserveFresh(plain.bytes, plainLength);
        Strings::appendUTF8(plainText, plain.bytes);
        const SecretCopy packed{LzmaStream::compress(plain.bytes)};
        // The shorter form is kept: the stream only when it is no longer than the text.
        zipped = packed.bytes.size() <= plain.bytes.size();
        const ByteArray& payload = zipped ? packed.bytes : plain.bytes;
        reserveFresh(envelope, room(payload.size()));
        envelope.assign(salt.begin(), salt.end());
        envelope.insert(envelope.end(), payload.begin(), payload.end());
    } else {
        reserveFresh(envelope, room(plainLength));
        envelope.assign(salt.begin(), salt.end());
        Strings::appendUTF8(plainText, envelope);
    }
    const auto header =
        static_cast<std::int8_t>((zipped ? 0x80 : 0) | (kVersion3 << 4) | (code & 0x0F));
    ByteArray associated = salt;
    associated.push_back(header);
    EncryptorPI().encryptByteArrayEAXInPlace(keys.nonce, keys.key, envelope, salt.size(),
                                             &associated, &row);
    envelope.push_back(header);
    lastEncZipped = zipped;
    return envelope;
}

// --- reading ----------------------------------------------------------------------------------

Encryptor::Payload::~Payload() {
    secureWipe(bytes);
}

std::u16string Encryptor::Payload::text() const {
    return Strings::fromUTF8ByteArray(data(), size());
}

namespace {

// A copy to decipher in, for callers that keep their envelope.
ByteArray workingCopy(const ByteArray& bytes) {
    ByteArray copy;
    reserveFresh(copy, bytes.size());
    copy.assign(bytes.begin(), bytes.end());
    return copy;
}

}  // namespace

std::u16string Encryptor::decryptString(const std::u16string& text) {
    return readPrintable(text, {}).text();
}

std::u16string Encryptor::decryptStringVerX(const std::u16string& text,
                                            const std::u16string& head) {
    return readBase64Text(text, head, {}).text();
}

std::u16string Encryptor::decryptStringVerAlt(const std::u16string& text) {
    return readOtherForms(text).text();
}

std::u16string Encryptor::decryptStringFromBytesVerX(const ByteArray& bytes) {
    return readEnvelope(workingCopy(bytes)).text();
}

std::u16string Encryptor::decryptStringFromBytesVer3(const ByteArray& bytes, std::int8_t header) {
    return readVersion3(workingCopy(bytes), header).text();
}

Encryptor::Payload Encryptor::readPrintable(std::u16string_view text, ByteArray scratch) {
    const ReadingScope reading(*this);
    // The stripped text s is read where it lies: it ends where the trimmed text ends, and its
    // head is short. Only the readers of the other forms need it as a text of its own, and only
    // when white space stands inside.
    const std::u16string_view trimmed = text::trimmedView(text);
    const std::u16string head = text::strippedHead(trimmed, 1000);
    if ((!trimmed.empty() && trimmed.back() == u'!') || containsUnit(head, u'-'))
        return readBase64Text(trimmed, head, std::move(scratch));
    if (!text::hasWhitespace(trimmed)) return readOtherForms(trimmed, std::move(scratch));
    return readOtherForms(text::strip(trimmed), std::move(scratch));
}

Encryptor::Payload Encryptor::readBase64Text(std::u16string_view text, const std::u16string& head,
                                             ByteArray scratch) {
    const ReadingScope reading(*this);
    // Older printable forms put a prefix before the base-64 text, ending in "=" or "/", and
    // wrote "-" between pieces.
    const char16_t cut = containsUnit(head, u'=')   ? u'='
                         : containsUnit(head, u'/') ? u'/'
                                                    : char16_t{0};
    ByteArray bytes =
        text::base64ReaderBytes(text, cut, containsUnit(head, u'-'), std::move(scratch));
    if (bytes.empty()) throw IndexError("empty encrypted text");
    if (bytes.back() == '!') bytes.pop_back();
    return readEnvelope(ZinBase64::decode(std::move(bytes)));
}

Encryptor::Payload Encryptor::readOtherForms(std::u16string_view text, ByteArray scratch) {
    const ReadingScope reading(*this);
    // A decimal text whose envelope names an unknown format version keeps that diagnosis even
    // when the later readers fail too.
    std::exception_ptr kept;
    if (allDigits(text)) {
        try {
            return readEnvelope(ZinBase10::decode(text));
        } catch (const DataFormatError& e) {
            if (e.getMessage().rfind("3000::", 0) == 0) kept = std::current_exception();
        } catch (const Exception&) {
            // Not a decimal envelope after all: the next reader tries.
        }
    }
    // The base-32 digits read alike in either case, so the text in upper case is never made.
    if (Base32EAM::matchesAlphabetIgnoringCase(text)) {
        try {
            return readEnvelope(Base32EAM::decode(text, std::move(scratch)));
        } catch (const Exception&) {
            // Not a base-32 envelope: the oldest reader has the last word.
        }
    }
    if (kept) std::rethrow_exception(kept);
    return readVersion1Text(text);
}

Encryptor::Payload Encryptor::readEnvelope(ByteArray&& bytes) {
    const ReadingScope reading(*this);
    if (bytes.empty()) throw IndexError("empty envelope");
    const std::int8_t header = bytes.back();
    const int version = (header >> 4) & 7;
    if (version == 3) return readVersion3(std::move(bytes), header);
    if (version == 2) return readVersion2(std::move(bytes), header);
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
    // The body stays where it is; its range fails as cutting it out would.
    const int bodyLength = length - 1 - saltLength;
    checkArrayLength(bodyLength);
    checkRange(bytes, saltLength, bodyLength);
    return {row, std::move(salt), bodyLength};
}

Encryptor::Payload Encryptor::readVersion3(ByteArray&& bytes, std::int8_t header) {
    const ReadingScope reading(*this);
    const EnvelopeParts parts = openEnvelope(bytes, header);
    const AlgorithmBean& row = parts.row;
    const MessageKeys keys =
        deriveArgon2id(parts.salt, std::nullopt, row.getKeySize() / 8, row.getBlockSize() / 8,
                       std::nullopt, kAppTE, kVersion3, bytes.size() <= kWorkAreaText);
    ByteArray associated = parts.salt;
    associated.push_back(header);
    // Deciphered in the envelope's own memory, over its start (the salt is kept in parts).
    Payload plain{std::move(bytes), 0};
    const int plainLength = EncryptorPI().decryptByteArrayEAXInPlace(
        keys.nonce, keys.key, plain.bytes, static_cast<int>(parts.salt.size()), parts.bodyLength, 0,
        &associated, &row);
    plain.bytes.resize(static_cast<std::size_t>(plainLength));
    // As decompressByteArrayLZMA (plain, true): only a payload the header calls compressed is
    // an LZMA stream.
    if (!readingZipped()) return plain;
    return Payload{LzmaStream::decompress(plain.bytes), 0};
}

// --- keys -------------------------------------------------------------------------------------

Encryptor::MessageKeys Encryptor::deriveParamsArgon2id(const ByteArray& salt,
                                                       std::optional<std::int8_t> paramsByte,
                                                       int keyLength, int nonceLength,
                                                       std::optional<int> authKeyLength,
                                                       std::optional<std::int32_t> appCode,
                                                       std::optional<std::int32_t> version) const {
    return deriveArgon2id(salt, paramsByte, keyLength, nonceLength, authKeyLength, appCode,
                          version, true);
}

Encryptor::MessageKeys Encryptor::deriveArgon2id(const ByteArray& salt,
                                                 std::optional<std::int8_t> paramsByte,
                                                 int keyLength, int nonceLength,
                                                 std::optional<int> authKeyLength,
                                                 std::optional<std::int32_t> appCode,
                                                 std::optional<std::int32_t> version,
                                                 bool lendWorkArea) const {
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
    const int rc = argon2Memory.hashId(
        static_cast<std::uint32_t>(params.getT()), static_cast<std::uint32_t>(params.getM()),
        static_cast<std::uint32_t>(params.getH()), master.bytes.data(), master.bytes.size(),
        salt.data(), salt.size(), out.bytes.data(), out.bytes.size(), lendWorkArea);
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
