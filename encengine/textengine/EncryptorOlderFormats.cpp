// The session object's part for the two older formats: the key vault of the oldest format,
// built with every session, its CBC wrappers, and the readers of the version-2 envelope and of
// the oldest printable form. Nothing writes either format any more.
#include <algorithm>
#include <memory>
#include <string_view>

#include "encengine/ciphers/modes/BufferedBlockCipher.h"
#include "encengine/foundation/KeyParameter.h"
#include "encengine/foundation/LargeBuffer.h"
#include "encengine/foundation/PKCS12ParametersGenerator.h"
#include "encengine/foundation/Platform.h"
#include "encengine/foundation/SHA1Digest.h"
#include "encengine/foundation/Strings.h"
#include "encengine/textengine/Base64.h"
#include "encengine/textengine/CipherProvider.h"
#include "encengine/textengine/Encryptor.h"
#include "encengine/textengine/EncryptorHashing.h"
#include "encengine/textengine/EncryptorPI.h"
#include "encengine/textengine/Helpers.h"
#include "encengine/textengine/TextRules.h"
#include "encengine/textengine/ZlibStream.h"

namespace encengine {

namespace {

using hashing::OptionalSecretCopy;
using hashing::SecretCopy;
using hashing::SecretText;

// The first 32 bytes of the PKCS #12 (SHA-1) key material for a password and salt.
ByteArray pkcs12Key(const std::u16string& password, const ByteArray& salt, int iterations) {
    // The generator keeps the caller's array: the password's bytes are wiped here.
    const auto bytes =
        std::make_shared<ByteArray>(PBEParametersGenerator::PKCS12PasswordToBytes(password));
    const struct Wipe {
        ByteArray& bytes;
        ~Wipe() { secureWipe(bytes); }
    } wipe{*bytes};
    PKCS12ParametersGenerator generator(std::make_shared<SHA1Digest>());
    generator.init(bytes, std::make_shared<ByteArray>(salt), iterations);
    const auto key =
        std::dynamic_pointer_cast<KeyParameter>(generator.generateDerivedParameters(256));
    return key->getKey();
}

// The first half of the array XOR its second half.
ByteArray foldHalves(const ByteArray& a) {
    const int half = static_cast<int>(a.size() / 2);
    return Helpers::xorit(Helpers::getSubarray(a, 0, half), Helpers::getSubarray(a, half, half));
}

using Lock = std::lock_guard<std::recursive_mutex>;

// The closing letters of the oldest form: a code's letter, and 25 places on when compressed.
constexpr std::string_view kOneCharCodes = "tcabnqmjsldriovwupkhxyezfgTCABNQMJSLDRIOVWUPKHXYEZFG";
constexpr int kCompressedShift = 25;
constexpr int kPrefixLength = 8;
// The text engine's application code, and the format whose scrypt costs version 2 uses.
constexpr std::int32_t kAppTE = 2;
constexpr std::int32_t kVersion2 = 2;

// RFC 3629: well-formed UTF-8 (no overlong forms, no surrogates, nothing above U+10FFFF).
bool isWellFormedUtf8(const ByteArray& bytes) {
    const std::size_t n = bytes.size();
    std::size_t i = 0;
    while (i < n) {
        const int lead = u8(bytes[i]);
        int more;
        int low = 0x80, high = 0xBF;  // the range of the first continuation byte
        if (lead < 0x80) {
            ++i;
            continue;
        } else if (lead >= 0xC2 && lead <= 0xDF) {
            more = 1;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            more = 2;
            if (lead == 0xE0) low = 0xA0;
            if (lead == 0xED) high = 0x9F;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            more = 3;
            if (lead == 0xF0) low = 0x90;
            if (lead == 0xF4) high = 0x8F;
        } else {
            return false;
        }
        if (n - i - 1 < static_cast<std::size_t>(more)) return false;
        for (int k = 1; k <= more; ++k) {
            const int c = u8(bytes[i + static_cast<std::size_t>(k)]);
            if (c < (k == 1 ? low : 0x80) || c > (k == 1 ? high : 0xBF)) return false;
        }
        i += static_cast<std::size_t>(more) + 1;
    }
    return true;
}

// CBC with ISO 10126-2 padding over the whole array, in a new array of the bytes written.
ByteArray runCbc(bool forEncryption, const ByteArray& data, const std::optional<ByteArray>& key,
                 const std::optional<ByteArray>& iv, std::int32_t code) {
    if (!key) throw NullReferenceError("no key for the algorithm code " + std::to_string(code));
    if (!iv) throw NullReferenceError("no IV for the algorithm code " + std::to_string(code));
    const auto cipher = CipherProvider::getBufferedBlockCipher(forEncryption, *iv, *key, code);
    const int length = static_cast<int>(data.size());
    ByteArray out;
    reserveFresh(out, static_cast<std::size_t>(cipher->getOutputSize(length)));
    out.resize(static_cast<std::size_t>(cipher->getOutputSize(length)));
    int n = cipher->processBytes(data, 0, length, out, 0);
    n += cipher->doFinal(out, n);
    out.resize(static_cast<std::size_t>(n));
    return out;
}

}  // namespace

void Encryptor::generatePBKeys1024Max(const std::u16string& password, bool codePointFlag) {
    const SecretText trimmed{text::trim(password)};
    SecretText converted;
    if (codePointFlag) converted.text = convertToCodePoints(trimmed.text);
    const std::u16string& w = codePointFlag ? converted.text : trimmed.text;
    ByteArray p = Strings::toUTF8ByteArray(w);
    ByteArray h512 = getSHA512Hash(p);
    ByteArray sk = getSkeinHash(p, 1024);
    const ByteArray salt1 = getSHA256Hash(Helpers::getSubarray(h512, 0, 8));
    const ByteArray salt2source = getSHA256Hash(Helpers::getSubarray(h512, 8, 8));

    ByteArray k1 = pkcs12Key(w, salt1, 600);
    ByteArray t = Helpers::xorit(sk, getSkeinHash(k1, 1024));
    // The second derivation's password and salt are the lower-case hexadecimal MD5 texts.
    ByteArray k2 = pkcs12Key(getMD5Hash(salt2source), Strings::toByteArray(getMD5Hash(salt1)), 100);
    const ByteArray z = foldHalves(k2);

    std::map<std::u16string, ByteArray> vault;
    vault[u"KS256"] = k1;
    vault[u"KS128"] = foldHalves(k1);
    vault[u"KS448"] = Helpers::concat(k1, Helpers::getSubarray(h512, 40, 24));
    vault[u"KS512"] = getSkeinHash(t, 512);
    vault[u"KS1024"] = t;
    vault[u"IS128"] = z;
    vault[u"IS64"] = foldHalves(z);
    vault[u"IS256"] = getSkeinHash(z, 256);
    vault[u"IS512"] = getSkeinHash(z, 512);
    vault[u"IS1024"] = getSkeinHash(z, 1024);
    for (ByteArray* secret : {&p, &h512, &sk, &k1, &t, &k2})
        secureWipe(*secret);

    std::lock_guard<std::recursive_mutex> guard(instanceLock);
    wipeVault();
    keysVault = std::move(vault);
}

// --- the vault's accessors ---------------------------------------------------------------------

std::optional<ByteArray> Encryptor::vaultEntry(const char16_t* prefix, int bits) const {
    std::u16string name = prefix;
    for (const char digit : std::to_string(bits))
        name.push_back(static_cast<char16_t>(digit));
    Lock guard(instanceLock);
    const auto it = keysVault.find(name);
    if (it == keysVault.end()) return std::nullopt;
    return it->second;
}

std::optional<ByteArray> Encryptor::getEncKey() const {
    return vaultEntry(u"KS", rowOf(encryptAlgorithmCode).getKeySize());
}

std::optional<ByteArray> Encryptor::getDecKey() const {
    return vaultEntry(u"KS", rowOf(readingCode()).getKeySize());
}

std::optional<ByteArray> Encryptor::getEncIVBytes() const {
    return vaultEntry(u"IS", rowOf(encryptAlgorithmCode).getBlockSize());
}

std::optional<ByteArray> Encryptor::getDecIVBytes() const {
    return vaultEntry(u"IS", rowOf(readingCode()).getBlockSize());
}

namespace {

std::u16string md5OfKey(const OptionalSecretCopy& key) {
    if (!key.bytes) throw NullReferenceError("no key in the vault for this algorithm");
    return Encryptor::getMD5Hash(*key.bytes);
}

}  // namespace

std::u16string Encryptor::getEncKeyHash() const {
    return md5OfKey(OptionalSecretCopy{getEncKey()});
}

std::u16string Encryptor::getDecKeyHash() const {
    return md5OfKey(OptionalSecretCopy{getDecKey()});
}

// --- the oldest form's pieces ------------------------------------------------------------------

std::u16string Encryptor::getOneCharCode(std::int32_t code, bool compressed) {
    const std::int64_t position =
        static_cast<std::int64_t>(code) + (compressed ? kCompressedShift : 0);
    if (position < 0 || position >= static_cast<std::int64_t>(kOneCharCodes.size())) {
        throw IndexError("no closing letter for the algorithm code " + std::to_string(code));
    }
    return std::u16string(1,
                          static_cast<char16_t>(kOneCharCodes[static_cast<std::size_t>(position)]));
}

void Encryptor::setDecryptAlgorithmCodefromOneCharCode(std::int8_t letter) {
    // A negative byte (non-ASCII) matches no letter.
    const std::size_t found =
        letter < 0 ? std::string_view::npos : kOneCharCodes.find(static_cast<char>(letter));
    const int position = found == std::string_view::npos ? -1 : static_cast<int>(found);
    const bool zipped = position >= kCompressedShift;
    const std::int32_t code = zipped ? position - kCompressedShift : position;
    recordReading(code, zipped);
    if (availableAlgorithms.find(code) == availableAlgorithms.end()) throw UnknownAlgorithmError();
}

namespace {

// The four 4-byte words of MD5 of the bytes, XOR-ed together.
ByteArray shortHashOf(const std::int8_t* data, std::size_t size) {
    const platform::MD5::Digest digest = platform::MD5::digest(data, size);
    ByteArray folded(4, 0);
    for (std::size_t i = 0; i < digest.size(); ++i)
        folded[i % 4] = static_cast<std::int8_t>(folded[i % 4] ^ digest[i]);
    return folded;
}

}  // namespace

bool Encryptor::checkMessageIntegrity(const ByteArray& data) {
    if (data.size() < kPrefixLength)
        throw IndexError("no checksum prefix in " + std::to_string(data.size()) + " bytes");
    // Hashed in place: the text after the prefix is a plain text, not to be copied.
    const ByteArray h = shortHashOf(data.data() + kPrefixLength, data.size() - kPrefixLength);
    return data[1] == h[0] && data[3] == h[2];
}

ByteArray Encryptor::getShortHash(const ByteArray& data) {
    return shortHashOf(data.data(), data.size());
}

// --- CBC under the vault -----------------------------------------------------------------------

ByteArray Encryptor::encrypt(const ByteArray& data, const std::optional<ByteArray>& key) const {
    const std::int32_t code = encryptAlgorithmCode;
    return runCbc(true, data, key, vaultEntry(u"IS", rowOf(code).getBlockSize()), code);
}

ByteArray Encryptor::decrypt(const ByteArray& data, const std::optional<ByteArray>& key) const {
    const std::int32_t code = readingCode();
    return runCbc(false, data, key, vaultEntry(u"IS", rowOf(code).getBlockSize()), code);
}

ByteArray Encryptor::encrypt(const ByteArray& data, bool compress) {
    const OptionalSecretCopy key{getEncKey()};
    return encrypt(compress ? zipByteArray(data, false) : data, key.bytes);
}

ByteArray Encryptor::decrypt(const ByteArray& data, bool decompress) {
    const OptionalSecretCopy key{getDecKey()};
    const SecretCopy plain{decrypt(data, key.bytes)};
    return decompress ? unzipByteArray(plain.bytes, false) : plain.bytes;
}

ByteArray Encryptor::decryptUseEncAlg(const ByteArray& data, bool decompress) {
    const ReadingScope reading(*this);
    recordReading(encryptAlgorithmCode, readingZipped());
    return decrypt(data, decompress);
}

ByteArray Encryptor::decryptWithCRC(const ByteArray& data, std::u16string& checks) {
    const ReadingScope reading(*this);
    if (data.empty()) throw IndexError("no closing letter in an empty array");
    setDecryptAlgorithmCodefromOneCharCode(data[0]);
    const OptionalSecretCopy key{getDecKey()};
    const SecretCopy plain{decrypt(ByteArray(data.begin() + 1, data.end()), key.bytes)};
    if (plain.bytes.size() < 64)
        throw IndexError("no checks in " + std::to_string(plain.bytes.size()) + " plain bytes");
    checks += Strings::fromUTF8ByteArray(Helpers::getSubarray(plain.bytes, 32, 32));
    return ByteArray(plain.bytes.begin() + 64, plain.bytes.end());
}

// --- the readers -------------------------------------------------------------------------------

std::u16string Encryptor::decryptStringFromBytesVer2(const ByteArray& bytes, std::int8_t header) {
    ByteArray copy;
    reserveFresh(copy, bytes.size());
    copy.assign(bytes.begin(), bytes.end());
    return readVersion2(std::move(copy), header).text();
}

Encryptor::Payload Encryptor::readVersion2(ByteArray&& bytes, std::int8_t header) {
    const ReadingScope reading(*this);
    const EnvelopeParts parts = openEnvelope(bytes, header);
    const AlgorithmBean& row = parts.row;
    // The nonce is as long as the salt; the cascade, which cuts 192 nonce bytes, fails there.
    const int saltLength = static_cast<int>(parts.salt.size());
    const MessageKeys keys = deriveParamsScrypt(parts.salt, row.getKeySize() / 8, saltLength,
                                                kAppTE, kVersion2, nullptr);
    // Deciphered in the envelope's own memory, over its start.
    Payload plain{std::move(bytes), 0};
    plain.bytes.resize(static_cast<std::size_t>(EncryptorPI().decryptByteArrayEAXInPlace(
        keys.nonce, keys.key, plain.bytes, saltLength, parts.bodyLength, 0, nullptr, &row)));
    // The tag does not cover the header byte: a compression flag set on a plain payload fails
    // in Inflate, and one cleared on a Deflate stream leaves bytes that are no UTF-8 text.
    // (As unzipByteArray (plain, true): only a payload the header calls compressed is inflated.)
    Payload payload =
        readingZipped() ? Payload{ZlibStream::inflate(plain.bytes), 0} : std::move(plain);
    if (!isWellFormedUtf8(payload.bytes))
        throw DataFormatError("the decrypted payload is not UTF-8 text");
    return payload;
}

std::u16string Encryptor::decryptStringVer1(const std::u16string& text) {
    return readVersion1Text(text).text();
}

Encryptor::Payload Encryptor::readVersion1Text(std::u16string_view text) {
    const ReadingScope reading(*this);
    const std::u16string_view s = text::trimmedView(text);
    ByteArray bytes;
    reserveFresh(bytes, Strings::utf8Length(s));
    Strings::appendUTF8(s, bytes);
    // "!" stands for "-". Both are ASCII, and no byte of a longer UTF-8 form is ASCII, so the
    // bytes change as the text would.
    std::replace(bytes.begin(), bytes.end(), std::int8_t{'!'}, std::int8_t{'-'});
    if (bytes.empty()) throw IndexError("empty encrypted text");
    setDecryptAlgorithmCodefromOneCharCode(bytes.back());
    bytes.pop_back();
    const ByteArray cipherBytes = Base64(true).decode(std::move(bytes));
    const OptionalSecretCopy key{getDecKey()};
    // As unzipByteArray (plain, true): only a payload the letter calls compressed is inflated.
    Payload plain{decrypt(cipherBytes, key.bytes), 0};
    Payload data =
        readingZipped() ? Payload{ZlibStream::inflate(plain.bytes), 0} : std::move(plain);
    if (!checkMessageIntegrity(data.bytes)) throw DataFormatError("Incorrect checksum");
    data.offset = kPrefixLength;
    return data;
}

}  // namespace encengine
