// The session object: construction, master keys, accessors, random bytes and hash helpers.
// The text layer is in EncryptorEnvelope.cpp, the older formats in EncryptorOlderFormats.cpp.
#include "encengine/textengine/Encryptor.h"

#include <zlib.h>

#include <chrono>
#include <fstream>
#include <limits>

#include "encengine/ciphers/threefish/SkeinDigest.h"
#include "encengine/foundation/Arrays.h"
#include "encengine/foundation/Blake2bDigest.h"
#include "encengine/foundation/ExtendedEntropyProvider.h"
#include "encengine/foundation/HKDFBytesGenerator.h"
#include "encengine/foundation/HKDFParameters.h"
#include "encengine/foundation/Platform.h"
#include "encengine/foundation/SHA256Digest.h"
#include "encengine/foundation/SHA3Digest.h"
#include "encengine/foundation/SHA512Digest.h"
#include "encengine/foundation/Strings.h"
#include "encengine/foundation/ThreadedSeedGenerator.h"
#include "encengine/textengine/EncryptorHashing.h"
#include "encengine/textengine/Helpers.h"
#include "encengine/textengine/NativeHelpers.h"
#include "encengine/textengine/TextRules.h"

namespace encengine {

namespace {

using hashing::digestOf;

// A purpose's HKDF digest, salt and info for the master key.
struct MasterKeyRecipe {
    DigestPtr digest;
    const char* salt;
    const char* info;
};

// Maps a purpose to its HKDF recipe. Purposes 1 and 3 both use Skein with a 1024-bit state and a
// 1024-bit output and differ only in salt and info; purpose 2 uses SHA3-512. Any other value,
// including 0, throws InvalidArgumentError. Each call makes a fresh digest object, so two recipes
// never share digest state.
MasterKeyRecipe recipeFor(std::int32_t purpose) {
    switch (purpose) {
        case 1:
            return {std::make_shared<SkeinDigest>(1024, 1024), "poolBirchyPWV", "memoryInfoPWV"};
        case 2:
            return {std::make_shared<SHA3Digest>(512), "poolBirchyTE", "memoryInfoTE"};
        case 3:
            return {std::make_shared<SkeinDigest>(1024, 1024), "poolBirchy", "memoryInfo"};
        default:
            throw InvalidArgumentError("Incorrect Purpose: " + std::to_string(purpose));
    }
}

// Validates by building and discarding a recipe, so the error and its message are exactly those of
// recipeFor. A negative purpose skips the check, since it builds no master key.
void checkPurpose(std::int32_t purpose) {
    if (purpose >= 0) recipeFor(purpose);
}

// Zero-fills the bytes before releasing this reference. A null pointer is left null, so calling
// this twice on the same field does no harm.
void wipeAndDrop(ByteArrayPtr& array) {
    if (array) secureWipe(*array);
    array.reset();
}

using hashing::SecretCopy;
using hashing::OptionalSecretCopy;
using hashing::SecretText;

// The bytes of the trimmed, converted password; every copy on the way is wiped. The converted
// form is pure ASCII, so its UTF-8 form is its bytes.
ByteArray convertedPasswordBytes(const std::u16string& password) {
    // Both intermediate strings are held in SecretText, so they are wiped when this returns; only
    // the final byte array leaves the function.
    const SecretText trimmed{text::trim(password)};
    const SecretText converted{Encryptor::convertToCodePoints(trimmed.text)};
    return Strings::toUTF8ByteArray(converted.text);
}

// The number of decimal digits of v.
std::size_t digitCount(std::uint32_t v) {
    // Starts at 1 so that 0 counts as one digit. For 233 the loop divides to 23, then to 2, and
    // gives 3.
    std::size_t n = 1;
    while (v >= 10) {
        v /= 10;
        ++n;
    }
    return n;
}

// The code point that starts at text[i]: a whole supplementary one for a surrogate pair, else
// the unit's own value.
std::uint32_t codePointAt(const std::u16string& text, std::size_t i) {
    // Example: the pair D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600. A high surrogate
    // that is unpaired or is the last unit is returned as its own unit value.
    const char16_t unit = text[i];
    if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
        text[i + 1] <= 0xDFFF) {
        return 0x10000 + ((unit - 0xD800u) << 10) + (text[i + 1] - 0xDC00u);
    }
    return unit;
}

// Only printable ASCII, from space to tilde, is copied unchanged by convertToCodePoints. Tabs,
// newlines and everything above 126 become decimal digits.
bool keptAsIs(std::uint32_t codePoint) {
    return codePoint >= 32 && codePoint <= 126;
}

// Seed, clock, the system's bytes and the system state, mixed into n random bytes.
ByteArray mixRandom(const ByteArray& seed, int n) {
    // The millisecond clock enters the hash as its decimal ASCII text, not as raw bytes.
    const auto now = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::system_clock::now().time_since_epoch());
    const ByteArray clock = text::asciiBytes(std::to_string(now.count()).c_str());
    platform::SecureRandom system;
    // n system bytes are drawn for the first mix, so this input grows with the size of the
    // request.
    ByteArray sysSeed(static_cast<std::size_t>(n));
    system.nextBytes(sysSeed);
    SHA3Digest sha3(512);
    // SHA3-512 over seed, clock and system bytes gives the 64-byte seed of the second generator.
    const ByteArray mixed = digestOf(sha3, seed, clock, sysSeed);

    // The system source cannot be seeded: it takes the mixed seed and draws from the kernel.
    platform::SecureRandom generator;
    generator.setSeed(mixed);
    // Always 64 bytes, whatever n is. Only the final Skein sets the output length.
    ByteArray drawn(64);
    generator.nextBytes(drawn);
    const ByteArray entropy = ExtendedEntropyProvider::getSystemStateDataDigested();
    // Skein takes its output length in bits, so 8 * n bits yields exactly n bytes.
    // checkRandomLength keeps that product within an int.
    SkeinDigest skein(1024, 8 * n);
    return digestOf(skein, drawn, entropy);
}

// What getRandomBA refuses before anything is drawn.
void checkRandomLength(int n) {
    checkArrayLength(n);
    // Skein's output length is counted in bits, in an int.
    if (n > std::numeric_limits<int>::max() / 8)
        throw InvalidArgumentError("too many random bytes asked for");
}

}  // namespace

// The key and nonce are always wiped; the auth key only when one was derived.
Encryptor::MessageKeys::~MessageKeys() {
    secureWipe(key);
    secureWipe(nonce);
    if (authKey) secureWipe(*authKey);
}

// --- construction -----------------------------------------------------------------------------

Encryptor::Encryptor(const std::u16string& password, std::int32_t algorithmCode,
                     std::int32_t purpose, bool codePointFlag)
    : purpose(purpose), encryptAlgorithmCode(algorithmCode) {
    // An unusable purpose fails before any key material exists.
    checkPurpose(purpose);
    // The catalogue is filled before any key work, so rowOf can answer as soon as construction
    // ends. Only after that come the vault keys and then the master hashes.
    setAvailableAlgorithms();
    // The strength weight is measured on the password as given, before any trimming or conversion.
    currentPasswordStrength = NativeHelpers::checkPasswordStrengthWeight(password);
    generatePBKeys1024Max(password, codePointFlag);
    generateL0PasswordHash(password);
}

Encryptor::Encryptor(const std::u16string& password, std::int32_t algorithmCode, bool codePointFlag)
    : Encryptor(password, algorithmCode, 2, codePointFlag) {}

Encryptor::Encryptor(const std::u16string& password, std::int32_t algorithmCode)
    : Encryptor(password, algorithmCode, 2, false) {}

Encryptor::~Encryptor() {
    wipeAndDrop(l0PWHashV3);
    wipeAndDrop(l0PWHash);
    wipeAndDrop(l0PWHashB);
    wipeVault();
}

// Each entry's bytes are zero-filled before the map is cleared, because clear alone would free
// them with their contents intact.
void Encryptor::wipeVault() {
    for (auto& entry : keysVault)
        secureWipe(entry.second);
    keysVault.clear();
}

// --- catalogue --------------------------------------------------------------------------------

void Encryptor::setAvailableAlgorithms() {
    // The lock is recursive, so a caller that already holds instanceLock can call this again.
    std::lock_guard<std::recursive_mutex> guard(instanceLock);
    // try_emplace leaves existing entries untouched: the rows are immutable and the same on
    // every call, so readers of the map are never raced by a repeated call.
    for (const Row& row : AlgorithmCatalogue::algorithmsCodeBook()) {
        // Keyed by the inner code, which is the code rowOf looks up.
        availableAlgorithms.try_emplace(row->getInnerCode(), row);
    }
}

const AlgorithmCatalogue::CodeBooks& Encryptor::getAlgorithmsCodeBooks() {
    return AlgorithmCatalogue::getAlgorithmsCodeBooks();
}

const std::vector<Encryptor::Row>& Encryptor::algorithmsCodeBook() {
    return AlgorithmCatalogue::algorithmsCodeBook();
}

Encryptor::Row Encryptor::getAlgorithmBean(std::int32_t code) {
    return AlgorithmCatalogue::getAlgorithmBean(code);
}

std::int32_t Encryptor::positionToAlgCode(std::int32_t position) {
    return AlgorithmCatalogue::positionToAlgCode(position);
}

// Reads only this instance's map and takes no lock. The comment in setAvailableAlgorithms explains
// why a repeated fill never disturbs readers.
const Encryptor::AlgorithmBean& Encryptor::rowOf(std::int32_t code) const {
    const auto it = availableAlgorithms.find(code);
    if (it == availableAlgorithms.end()) {
        throw NullReferenceError("no algorithm with the code " + std::to_string(code));
    }
    return *it->second;
}

// --- readings ---------------------------------------------------------------------------------

thread_local Encryptor::ReadingScope* Encryptor::ReadingScope::active = nullptr;

// A scope collects only when no scope of the same object is already open on this thread. A nested
// one stays inert (collects false), and the outer one gathers and publishes. Scopes of other
// objects are chained through outer.
Encryptor::ReadingScope::ReadingScope(Encryptor& owner) : owner(owner) {
    if (owner.currentReading() != nullptr) return;
    outer = active;
    collects = true;
    active = this;
}

// Restores the thread's previous active scope and publishes only if a header was found. A reading
// that fails before finding one leaves the published code and flag unchanged. Because this runs
// during unwinding too, a failed reading still publishes what it found.
Encryptor::ReadingScope::~ReadingScope() {
    if (!collects) return;
    active = outer;
    if (found) owner.publish(code, zipped);
}

Encryptor::ReadingScope* Encryptor::currentReading() const noexcept {
    // Walks this thread's chain from the innermost scope outward, skipping scopes of other
    // objects. A reading of object A nested inside one of object B still finds A's scope.
    for (ReadingScope* scope = ReadingScope::active; scope != nullptr; scope = scope->outer) {
        if (&scope->owner == this) return scope;
    }
    return nullptr;
}

// With no open scope the values are published at once, under the lock. Inside a scope they are
// only held there, and the last call wins until the scope closes.
void Encryptor::recordReading(std::int32_t code, bool zipped) {
    ReadingScope* reading = currentReading();
    if (reading == nullptr) {
        publish(code, zipped);
        return;
    }
    reading->found = true;
    reading->code = code;
    reading->zipped = zipped;
}

std::int32_t Encryptor::readingCode() const noexcept {
    const ReadingScope* reading = currentReading();
    // Until the open scope has found a header, callers see the last published code.
    return reading != nullptr && reading->found ? reading->code : decryptAlgorithmCode.load();
}

bool Encryptor::readingZipped() const noexcept {
    const ReadingScope* reading = currentReading();
    return reading != nullptr && reading->found ? reading->zipped : lastDecZipped.load();
}

void Encryptor::publish(std::int32_t code, bool zipped) {
    // Under the lock, so that two readings ending at once never publish a mixed pair.
    std::lock_guard<std::recursive_mutex> guard(instanceLock);
    decryptAlgorithmCode = code;
    lastDecZipped = zipped;
}

// --- accessors --------------------------------------------------------------------------------

std::u16string Encryptor::getCurrentKeyHash() const {
    // The hash copy lives in a SecretCopy and is wiped on return. The lock covers only the copy;
    // SHA3 is computed outside it.
    SecretCopy hash;
    {
        std::lock_guard<std::recursive_mutex> guard(instanceLock);
        if (!l0PWHash) throw NullReferenceError("the master keys have been wiped");
        hash.bytes = *l0PWHash;
    }
    return Helpers::byteArrayToHexString(getSHA3Hash(hash.bytes, 256));
}

std::u16string Encryptor::getEncryptAlgorithmComment() const {
    return rowOf(encryptAlgorithmCode).getComment();
}

std::u16string Encryptor::getDecryptAlgorithmComment() const {
    return rowOf(readingCode()).getComment();
}

namespace {

std::u16string shortCommentOf(const AlgorithmBean& row) {
    return row.getShortComment() + (row.isNativeCodeAvailable() ? u" NC" : u"");
}

}  // namespace

std::u16string Encryptor::getEncryptAlgorithmShortComment() const {
    return shortCommentOf(rowOf(encryptAlgorithmCode));
}

std::u16string Encryptor::getDecryptAlgorithmShortComment() const {
    return shortCommentOf(rowOf(readingCode()));
}

bool Encryptor::isEncNativeCodeAvailable() const {
    return rowOf(encryptAlgorithmCode).isNativeCodeAvailable();
}

bool Encryptor::isDecNativeCodeAvailable() const {
    return rowOf(readingCode()).isNativeCodeAvailable();
}

// Uses the same trim and conversion as the master keys, so a password that differs only in what
// trimming removes, or a character versus its decimal code point, also verifies. Both intermediate
// byte arrays are wiped on return, and the comparison runs in constant time under the lock.
bool Encryptor::verifyCurrentPassword(const std::u16string& password) const {
    const SecretCopy converted{convertedPasswordBytes(password)};
    const SecretCopy candidate{getSkeinHash(converted.bytes, 1024)};
    std::lock_guard<std::recursive_mutex> guard(instanceLock);
    return l0PWHash && Arrays::constantTimeAreEqual(candidate.bytes, *l0PWHash);
}

// --- master keys ------------------------------------------------------------------------------

std::u16string Encryptor::convertToCodePoints(const std::u16string& text) {
    // Measured first and written in place: a password's copies must not be left behind in
    // buffers outgrown on the way.
    std::size_t length = 0;
    // The first pass sums the output length: each kept unit adds 1, and any other unit adds its
    // code point's digit count. For "aé" that is 1 + 3 = 4.
    for (std::size_t i = 0; i < text.size(); ++i) {
        const std::uint32_t codePoint = codePointAt(text, i);
        length += keptAsIs(codePoint) ? 1 : digitCount(codePoint);
    }
    std::u16string out(length, u'\0');
    std::size_t at = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // For the high half of a pair this is the whole supplementary value; the next pass then
        // sees the low surrogate alone. So U+1F600 gives "128512" followed by "56832".
        std::uint32_t codePoint = codePointAt(text, i);
        if (keptAsIs(codePoint)) {
            out[at++] = text[i];
            continue;
        }
        const std::size_t digits = digitCount(codePoint);
        // Digits are written right to left: d counts down while codePoint is divided by 10. So 233
        // puts '3' at at+2, '3' at at+1 and '2' at at.
        for (std::size_t d = digits; d-- > 0; codePoint /= 10)
            out[at + d] = static_cast<char16_t>(u'0' + codePoint % 10);
        at += digits;
    }
    return out;
}

void Encryptor::generateL0PasswordHash(const std::u16string& password) {
    // Checked before anything is derived: an unusable purpose leaves the keys as they were.
    std::optional<MasterKeyRecipe> recipe;
    // recipeFor throws here, before any hashing or locking, so an invalid purpose leaves the
    // existing keys intact.
    if (purpose >= 0) recipe = recipeFor(purpose);

    const SecretCopy converted{convertedPasswordBytes(password)};
    // The Skein and SHA3 hashes are made for every purpose, negative ones included.
    auto skein = std::make_shared<ByteArray>(getSkeinHash(converted.bytes, 1024));
    auto sha3 = std::make_shared<ByteArray>(getSHA3Hash(converted.bytes, 512));
    ByteArrayPtr master;
    ByteArrayPtr integrity;
    // With a negative purpose, master stays null: l0PWHashV3 is dropped below and
    // masterKeyIntegrityCheck keeps its earlier value.
    if (recipe) {
        master = std::make_shared<ByteArray>(256);
        HKDFBytesGenerator hkdf(recipe->digest);
        // HKDFParameters copies from an optional; this one is made, and wiped, here.
        const OptionalSecretCopy ikm{converted.bytes};
        hkdf.init(std::make_shared<HKDFParameters>(ikm.bytes, text::asciiBytes(recipe->salt),
                                                   text::asciiBytes(recipe->info)));
        hkdf.generateBytes(*master, 0, static_cast<int>(master->size()));
        Blake2bDigest blake(512);
        // Binds the master key to the SHA3 hash. The per-message key derivation compares against
        // this value.
        integrity = std::make_shared<ByteArray>(digestOf(blake, *master, *sha3));
    }

    // The lock is taken only for the swap. All derivation above runs unlocked, and each old array
    // is zero-filled before its replacement takes its place.
    std::lock_guard<std::recursive_mutex> guard(instanceLock);
    wipeAndDrop(l0PWHash);
    wipeAndDrop(l0PWHashB);
    wipeAndDrop(l0PWHashV3);
    l0PWHash = std::move(skein);
    l0PWHashB = std::move(sha3);
    l0PWHashV3 = std::move(master);
    if (integrity) masterKeyIntegrityCheck = std::move(integrity);
}

void Encryptor::wipeMasterKeys() {
    // All three hashes and the vault are dropped under one lock hold, so an operation copying keys
    // sees them either before or after the wipe.
    std::lock_guard<std::recursive_mutex> guard(instanceLock);
    wipeAndDrop(l0PWHashV3);
    wipeAndDrop(l0PWHash);
    wipeAndDrop(l0PWHashB);
    wipeVault();
}

// --- random bytes and files -------------------------------------------------------------------

ByteArray Encryptor::getRandomBA(int n) {
    // The length is checked before the zero shortcut, so a negative n raises, while zero returns
    // an empty array without starting the seed generator.
    checkRandomLength(n);
    if (n == 0) return {};
    return mixRandom(ThreadedSeedGenerator().generateSeed(SaltReserve::kSeedBytes, true), n);
}

// Same as getRandomBA, except the seed comes from the session's reserve and is wiped after mixing.
ByteArray Encryptor::takeSalt(int n) {
    checkRandomLength(n);
    if (n == 0) return {};
    const SecretCopy seed{saltReserve.take()};
    return mixRandom(seed.bytes, n);
}

std::int64_t Encryptor::getCRC32(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) throw IOError("cannot open " + file.string());
    // Reads in 128 KiB blocks. The last, short read sets eof and fail, but the bytes it got
    // (gcount) are still added.
    std::vector<char> buffer(131072);
    uLong crc = crc32(0L, Z_NULL, 0);
    while (in) {
        in.read(buffer.data(), static_cast<std::streamsize>(buffer.size()));
        const std::streamsize got = in.gcount();
        if (got > 0)
            crc = crc32(crc, reinterpret_cast<const Bytef*>(buffer.data()), static_cast<uInt>(got));
    }
    // The loop stops on any failed read. Only reaching end-of-file without the bad bit counts as
    // success, so an error midway raises IOError rather than returning a partial CRC.
    if (in.bad() || !in.eof()) throw IOError("cannot read " + file.string());
    // Masked to 32 bits because uLong may be wider; the result is never negative.
    return static_cast<std::int64_t>(crc & 0xFFFFFFFFu);
}

// --- hashes -----------------------------------------------------------------------------------

std::u16string Encryptor::getMD5Hash(const ByteArray& data) {
    // Each byte gives two lower-case hex digits, high nibble first, so 16 bytes make 32
    // characters.
    const platform::MD5::Digest digest = platform::MD5::digest(data.data(), data.size());
    static const char digits[] = "0123456789abcdef";
    std::u16string out;
    for (std::uint8_t b : digest) {
        out.push_back(static_cast<char16_t>(digits[b >> 4]));
        out.push_back(static_cast<char16_t>(digits[b & 15]));
    }
    return out;
}

std::u16string Encryptor::getMD5Hash(const std::u16string& text) {
    // The text is hashed as its UTF-8 bytes.
    return getMD5Hash(Strings::toUTF8ByteArray(text));
}

ByteArray Encryptor::getSHA256Hash(const ByteArray& data) {
    SHA256Digest digest;
    return digestOf(digest, data);
}

ByteArray Encryptor::getSHA512Hash(const ByteArray& data) {
    SHA512Digest digest;
    return digestOf(digest, data);
}

ByteArray Encryptor::getSHA3Hash(const ByteArray& data, int bits) {
    SHA3Digest digest(bits);
    return digestOf(digest, data);
}

ByteArray Encryptor::getSkeinHash(const ByteArray& data, int bits) {
    SkeinDigest digest(1024, bits);
    return digestOf(digest, data);
}

ByteArray Encryptor::getBlake2bHash(const ByteArray& data) {
    // BLAKE2b with a 512-bit, that is 64-byte, output.
    return getBlake2Hash(data, 512);
}

ByteArray Encryptor::getBlake2Hash(const ByteArray& data, int bits) {
    Blake2bDigest digest(bits);
    return digestOf(digest, data);
}

}  // namespace encengine
