// The session object of the text engine. Built from the session password, it derives once what
// depends on the password alone (the master keys of the current format, their integrity value,
// the key vault of the oldest format, the password's strength weight) and then encrypts texts
// into printable envelopes and decrypts them back, with a fresh salt and fresh message keys for
// every message. The password itself is not kept.
//
// The current envelope (format version 3), before its printable form:
//
//     salt (S bytes) | EAX ciphertext of the payload | EAX tag (T bytes) | header byte
//
// with S = min(block bits, 256) / 8 and T the tag of the algorithm's catalogue row. The header
// byte holds the compression flag in bit 7, the format version in bits 6..4 and the algorithm
// code in bits 3..0; EAX authenticates the salt and the header byte with the payload. The
// payload is the UTF-8 text or its LZMA stream (see LzmaStream). Message key and nonce come from
// Argon2id over the master key and the salt, expanded by HKDF over SHA3-512.
//
// Threads: the instance's lock guards the master keys and the vault, and is held only to copy
// them, to replace or wipe them, and to publish what an operation reports. A text operation
// works on its own copies outside the lock (salt, Argon2id, compression, EAX, codecs), so text
// operations on several threads run side by side and the accessors answer at once while one is
// running. An operation reads the encryption code once, so an envelope never mixes two
// algorithms; what a reading finds in its envelope (algorithm code, compression flag) stays with
// that reading until it ends and is published then, whether it succeeded or failed.
#pragma once

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "encengine/foundation/Types.h"
#include "encengine/steganography/RawImage.h"
#include "encengine/textengine/AlgorithmBean.h"
#include "encengine/textengine/AlgorithmCatalogue.h"
#include "encengine/textengine/Argon2WorkArea.h"
#include "encengine/textengine/SaltReserve.h"

namespace encengine {

class Encryptor {
public:
    using AlgorithmBean = encengine::AlgorithmBean;
    using Row = AlgorithmCatalogue::Row;

    // The keys of one message. Zero-filled when released.
    struct MessageKeys {
        ByteArray key;
        ByteArray nonce;
        std::optional<ByteArray> authKey;

        MessageKeys() = default;
        MessageKeys(MessageKeys&&) = default;
        MessageKeys& operator=(MessageKeys&&) = default;
        MessageKeys(const MessageKeys&) = delete;
        MessageKeys& operator=(const MessageKeys&) = delete;
        ~MessageKeys();
    };

    // Purposes (which application the keys are for): 1 password vault, 2 text encryption, 3 file
    // encryption; a negative purpose builds no master key. 0 or above 3 is an
    // InvalidArgumentError, raised before anything is derived. The code-point flag governs only
    // the key vault of the oldest format; the current master keys always use the converted
    // password (see convertToCodePoints).
    Encryptor(const std::u16string& password, std::int32_t algorithmCode, std::int32_t purpose,
              bool codePointFlag);
    // Purpose 2.
    Encryptor(const std::u16string& password, std::int32_t algorithmCode, bool codePointFlag);
    // Purpose 2, no code-point conversion for the vault.
    Encryptor(const std::u16string& password, std::int32_t algorithmCode);
    Encryptor(const Encryptor&) = delete;
    Encryptor& operator=(const Encryptor&) = delete;
    // Zero-fills the master keys and the vault.
    ~Encryptor();

    // --- catalogue -------------------------------------------------------------------------------

    const std::map<std::int32_t, Row>& getAvailableAlgorithms() const noexcept {
        return availableAlgorithms;
    }
    // Puts every catalogue row under its code (the rows never change, so a repeated call
    // changes nothing).
    void setAvailableAlgorithms();
    static const AlgorithmCatalogue::CodeBooks& getAlgorithmsCodeBooks();
    static const std::vector<Row>& algorithmsCodeBook();
    // Null for a code outside the catalogue.
    static Row getAlgorithmBean(std::int32_t code);
    static std::int32_t positionToAlgCode(std::int32_t position);

    // --- session accessors -----------------------------------------------------------------------

    // 64 upper-case hexadecimal digits of SHA3-256 of the Skein password hash: equal passwords
    // give equal values in every object. NullReferenceError after wipeMasterKeys.
    std::u16string getCurrentKeyHash() const;
    // The strength weight 0..5 of the password as given.
    std::int32_t getCurrentPasswordStrenght() const noexcept { return currentPasswordStrength; }
    std::int32_t getEncryptAlgorithmCode() const noexcept { return encryptAlgorithmCode; }
    std::int32_t getDecryptAlgorithmCode() const noexcept { return readingCode(); }
    // Not checked: a code without a row fails at the next use.
    void changeCurrentAlgorithm(std::int32_t code) noexcept { encryptAlgorithmCode = code; }
    // The row's display texts; NullReferenceError for a code without a row. The short comment
    // carries " NC" when the row has native code.
    std::u16string getEncryptAlgorithmComment() const;
    std::u16string getDecryptAlgorithmComment() const;
    std::u16string getEncryptAlgorithmShortComment() const;
    std::u16string getDecryptAlgorithmShortComment() const;
    bool isEncNativeCodeAvailable() const;
    bool isDecNativeCodeAvailable() const;
    // Whether the password gives this session's Skein password hash; false after wiping.
    bool verifyCurrentPassword(const std::u16string& password) const;

    // Every UTF-16 unit whose code point lies outside 32..126 becomes the decimal digits of the
    // code point; a surrogate pair gives the supplementary code point and then, visited on its
    // own, the low surrogate's value. So "é" and "233" convert alike, on purpose: stored texts
    // depend on it.
    static std::u16string convertToCodePoints(const std::u16string& text);
    // (Re)computes the three master hashes and the integrity value from the trimmed, converted
    // password, zero-filling the ones it replaces.
    void generateL0PasswordHash(const std::u16string& password);
    // Zero-fills and drops the three master hashes and the key vault. Text operations then fail
    // with FatalError "MKE Error: Master Key is NULL".
    void wipeMasterKeys();

    // CRC-32 of a file's bytes; IOError when it cannot be opened or read.
    static std::int64_t getCRC32(const std::filesystem::path& file);
    // n random bytes: a seed of the threaded seed generator, the clock, the system's secure
    // random bytes and the system-state digest, mixed by SHA3-512 and Skein-1024. Failures
    // propagate (RuntimeError when the seed generator's thread cannot be started).
    static ByteArray getRandomBA(int n);

    // --- text operations (no lock beyond copying the keys and publishing the result) ------------

    // encoding 1: base-32, 2: decimal, any other: base-64 followed by "!"; a blank every
    // `spacing` characters when spacing > 0. The result is decrypted once more and compared with
    // the trimmed text: Exception "Unexpected error during encryption process - CODE BTV31." when
    // they differ. A text holding an unpaired surrogate has no UTF-8 form: InvalidStateError
    // "invalid UTF-16 codepoint", before anything is derived.
    std::u16string encryptString(const std::u16string& text, std::int32_t encoding,
                                 std::int32_t spacing, bool compress);
    std::u16string encryptString(const std::u16string& text, std::int32_t encoding,
                                 std::int32_t spacing);
    // The version-3 envelope of the trimmed text; with compress, LZMA when that is shorter.
    ByteArray encryptStringToBytesVer3(const std::u16string& text, bool compress);
    ByteArray encryptStringToBytesVer3(const std::u16string& text);

    // Recognises the printable form and the format version from the text itself; white space
    // anywhere is ignored.
    std::u16string decryptString(const std::u16string& text);
    // The base-64 branch, for a text without white space and its first 1000 units.
    std::u16string decryptStringVerX(const std::u16string& text, const std::u16string& head);
    // The decimal, base-32 and oldest branch.
    std::u16string decryptStringVerAlt(const std::u16string& text);
    // By the format version in the last byte: 3, 2, or DataFormatError "3000::" + version.
    std::u16string decryptStringFromBytesVerX(const ByteArray& bytes);
    std::u16string decryptStringFromBytesVer3(const ByteArray& bytes, std::int8_t header);

    // --- older formats ---------------------------------------------------------------------------

    // The version-2 envelope: the layout of version 3 with scrypt keys over the Skein password
    // hash, a nonce as long as the salt, no associated data and Deflate in place of LZMA. Its
    // header byte is not authenticated, so a payload that the header calls compressed must
    // inflate, and every payload must be UTF-8: DataFormatError otherwise, never a garbled text.
    std::u16string decryptStringFromBytesVer2(const ByteArray& bytes, std::int8_t header);
    // The oldest printable form: URL-safe base-64 ("!" for "-") of CBC under the key vault,
    // closed by a letter naming the algorithm and the compression; the plain bytes are an
    // 8-byte prefix with a checksum, then the text. DataFormatError "Incorrect checksum".
    std::u16string decryptStringVer1(const std::u16string& text);
    // Fills the key vault: PKCS #12 over SHA-1, Skein-1024 and XOR folds of the trimmed
    // password (converted when the flag is set).
    void generatePBKeys1024Max(const std::u16string& password, bool codePointFlag);

    // The vault entries "KS" + key bits and "IS" + block bits of the row of the encryption /
    // decryption code; absent when the vault has none (the cascade). NullReferenceError for a
    // code without a row.
    std::optional<ByteArray> getEncKey() const;
    std::optional<ByteArray> getDecKey() const;
    std::optional<ByteArray> getEncIVBytes() const;
    std::optional<ByteArray> getDecIVBytes() const;
    // getMD5Hash of the key; NullReferenceError when there is none.
    std::u16string getEncKeyHash() const;
    std::u16string getDecKeyHash() const;
    // The closing letter of the oldest form: the code's letter, or the one 25 places on when
    // compressed. IndexError outside the alphabet.
    static std::u16string getOneCharCode(std::int32_t code, bool compressed);
    // Reads a closing letter (a byte, so any non-ASCII byte is no letter): records the code and
    // the compression flag (in the reading in progress, else at once), then raises
    // UnknownAlgorithmError when the code has no row.
    void setDecryptAlgorithmCodefromOneCharCode(std::int8_t letter);
    // Whether bytes 1 and 3 of the 8-byte prefix are bytes 0 and 2 of the short hash of the
    // text after it; IndexError for fewer than 8 bytes.
    static bool checkMessageIntegrity(const ByteArray& data);
    // The four 4-byte words of MD5 of the data, XOR-ed together.
    static ByteArray getShortHash(const ByteArray& data);

    // CBC with ISO 10126-2 padding under the vault's IV for the encryption / decryption code.
    // NullReferenceError for an absent key or a code without a single engine (the cascade);
    // every failure of the cipher propagates.
    ByteArray encrypt(const ByteArray& data, const std::optional<ByteArray>& key) const;
    ByteArray decrypt(const ByteArray& data, const std::optional<ByteArray>& key) const;
    // The same under the vault key, with Deflate before encrypting / Inflate after decrypting.
    ByteArray encrypt(const ByteArray& data, bool compress);
    ByteArray decrypt(const ByteArray& data, bool decompress);
    // decrypt after setting the decryption code to the encryption code.
    ByteArray decryptUseEncAlg(const ByteArray& data, bool decompress);
    // Byte 0 is a closing letter, the rest CBC under the vault: appends plain bytes 32..63 as
    // text to `checks` and returns the plain bytes from 64 on. IndexError when shorter.
    ByteArray decryptWithCRC(const ByteArray& data, std::u16string& checks);

    // --- steganograms ---------------------------------------------------------------------------

    // Encrypts the trimmed text into a version-3 envelope (compression on), hides it in a JPEG
    // of the image written to `file` at `quality`, and reads the file back: Exception "2000::
    // Verification Failed" when that does not give the text. The F5 key is scrypt over the
    // SHA3-512 password hash, salted with the decimal width followed directly by the decimal
    // height (no separator: 1920 x 1080 gives "19201080", as stored steganograms expect). The
    // file is written beside `file` under a temporary name and takes its place only once it
    // has been read back and verified: every failure propagates and leaves whatever was at the
    // path as it was. A regular file there is replaced; anything else (a link, a pipe, a
    // device, a directory) is refused with IOError before any work.
    void exportTextToSteganogram(const std::u16string& text, const RawImage& image,
                                 const std::filesystem::path& file, std::int32_t quality);
    // The text hidden in the steganogram at `file` for a picture of width x height; a negative
    // width or height is read from the file's frame header. Every failure of the extraction
    // and of the decryption propagates; the envelope may be of version 3 or 2. Anything at the
    // path but a regular file is refused with IOError before it is opened.
    std::u16string importTextFromSteganogram(const std::filesystem::path& file, std::int32_t width,
                                             std::int32_t height);

    // --- per-message keys (no lock of their own beyond reading the master keys) ------------------

    // Argon2id (libargon2, version 1.3, on the session's work area) over the master key with
    // the costs of Argon2Params::getParameters, then HKDF over SHA3-512 per output. FatalError
    // "MKE Error: Master Key is NULL" when a master hash is absent, "MKE Error: Master Key
    // verification failed." when the integrity value does not match; NullReferenceError for an
    // absent application code or version; CryptoException when Argon2id reports a failure.
    MessageKeys deriveParamsArgon2id(const ByteArray& salt, std::optional<std::int8_t> paramsByte,
                                     int keyLength, int nonceLength,
                                     std::optional<int> authKeyLength,
                                     std::optional<std::int32_t> appCode,
                                     std::optional<std::int32_t> version) const;
    // scrypt (libscrypt) over the password bytes given, else the Skein password hash; the costs
    // of ScryptParams::getParameters when both codes are given, else the defaults. The first
    // keyLength bytes are the key, the next nonceLength the nonce.
    MessageKeys deriveParamsScrypt(const ByteArray& salt, int keyLength, int nonceLength,
                                   std::optional<std::int32_t> appCode,
                                   std::optional<std::int32_t> version,
                                   const ByteArray* password) const;

    // EAX under the row of the encryption code / of the decryption code.
    ByteArray encryptEAX(const ByteArray& data, const ByteArray& key, const ByteArray& nonce,
                         const ByteArray& associatedData) const;
    ByteArray decryptEAX(const ByteArray& data, const ByteArray& key, const ByteArray& nonce,
                         const ByteArray& associatedData) const;

    // --- compression -----------------------------------------------------------------------------
    // Faults raise (IOError when compressing, DataFormatError when a stream is broken); nothing
    // partial is returned. The text operations do not go through these: they keep their flags to
    // themselves.

    // With keepIfShorter, the data itself when the stream would be longer; sets lastEncZipped.
    ByteArray compressByteArrayLZMA(const ByteArray& data, bool keepIfShorter);
    ByteArray compressByteArrayLZMA(const ByteArray& data);
    // With onlyIfZipped, the data itself unless the header read (by the reading in progress on
    // this thread, else the last one published) said compressed.
    ByteArray decompressByteArrayLZMA(const ByteArray& data, bool onlyIfZipped);
    ByteArray decompressByteArrayLZMA(const ByteArray& data);
    ByteArray zipByteArray(const ByteArray& data, bool keepIfShorter);
    ByteArray zipByteArray(const ByteArray& data);
    ByteArray unzipByteArray(const ByteArray& data, bool onlyIfZipped);
    ByteArray unzipByteArray(const ByteArray& data);

    // --- hashes (a fresh digest per call) --------------------------------------------------------

    // 32 lower-case hexadecimal digits.
    static std::u16string getMD5Hash(const ByteArray& data);
    static std::u16string getMD5Hash(const std::u16string& text);
    static ByteArray getSHA256Hash(const ByteArray& data);
    static ByteArray getSHA512Hash(const ByteArray& data);
    // bits: 224, 256, 384 or 512.
    static ByteArray getSHA3Hash(const ByteArray& data, int bits);
    // Skein with a 1024-bit state and a bits-long output.
    static ByteArray getSkeinHash(const ByteArray& data, int bits);
    static ByteArray getBlake2bHash(const ByteArray& data);
    // bits: 160, 256, 384 or 512.
    static ByteArray getBlake2Hash(const ByteArray& data, int bits);

private:
    friend struct EncryptorTestAccess;

    // The row of a code; NullReferenceError when there is none.
    const AlgorithmBean& rowOf(std::int32_t code) const;
    ByteArray encryptEAX(const AlgorithmBean& row, ByteArray data, const ByteArray& key,
                         const ByteArray& nonce, const ByteArray& associatedData) const;
    ByteArray decryptEAX(const AlgorithmBean& row, const ByteArray& data, const ByteArray& key,
                         const ByteArray& nonce, const ByteArray& associatedData) const;
    void wipeVault();
    // The version-3 envelope of the trimmed text; with roomForBase64, its buffer has room for
    // the bytes of its own base-64 form, so that encryptString's check can decode into it.
    ByteArray sealEnvelope(const std::u16string& text, bool compress, bool roomForBase64);

    // What a reader hands back before it becomes text: the plain text's UTF-8 form from
    // `offset` on, in a buffer that is zero-filled when released.
    struct Payload {
        ByteArray bytes;
        std::size_t offset = 0;

        Payload() = default;
        Payload(ByteArray bytes, std::size_t offset) : bytes(std::move(bytes)), offset(offset) {}
        Payload(Payload&&) = default;
        Payload& operator=(Payload&&) = delete;
        Payload(const Payload&) = delete;
        Payload& operator=(const Payload&) = delete;
        ~Payload();

        const std::int8_t* data() const noexcept { return bytes.data() + offset; }
        std::size_t size() const noexcept { return bytes.size() - offset; }
        std::u16string text() const;
    };
    // The readers behind the text operations, up to the payload. Texts are read where they lie,
    // envelopes deciphered in their own buffers; `scratch` lends its memory to the base-64
    // reader's bytes and to the base-32 decoding when it has room. readPrintable is decryptString's dispatch, readBase64Text
    // its base-64 branch (any text: it strips as it reads), readOtherForms the decimal,
    // base-32 and oldest branch and readVersion1Text the oldest form's reader (both for a
    // stripped text), readEnvelope the version dispatch.
    Payload readPrintable(std::u16string_view text, ByteArray scratch);
    Payload readBase64Text(std::u16string_view text, const std::u16string& head, ByteArray scratch);
    Payload readOtherForms(std::u16string_view text, ByteArray scratch = {});
    Payload readVersion1Text(std::u16string_view text);
    Payload readEnvelope(ByteArray&& bytes);
    Payload readVersion3(ByteArray&& bytes, std::int8_t header);
    Payload readVersion2(ByteArray&& bytes, std::int8_t header);

    // What a reading finds in an envelope's header or an older text's closing letter: the
    // algorithm code and the compression flag. A scope opens where a caller enters a reader;
    // readers it calls on the same thread share it. What it found stays with it, and the
    // reading goes by it, until the scope closes (the reader returns or raises), and is
    // published then, so a reading elsewhere never sees it half-way or changes it.
    class ReadingScope {
    public:
        explicit ReadingScope(Encryptor& owner);
        ~ReadingScope();
        ReadingScope(const ReadingScope&) = delete;
        ReadingScope& operator=(const ReadingScope&) = delete;

    private:
        friend class Encryptor;
        // The innermost collecting scope of this thread.
        static thread_local ReadingScope* active;

        Encryptor& owner;
        // The scope this one sits in, on this thread (of another object, or null).
        ReadingScope* outer = nullptr;
        // False for a scope inside one of the same object: that one collects and publishes.
        bool collects = false;
        bool found = false;
        std::int32_t code = 0;
        bool zipped = false;
    };
    // The collecting scope of this object on this thread, or null.
    ReadingScope* currentReading() const noexcept;
    // Records what a header says: in the reading in progress, else published at once.
    void recordReading(std::int32_t code, bool zipped);
    // The decryption code and compression flag of the reading in progress once it has found
    // them, else the last ones published.
    std::int32_t readingCode() const noexcept;
    bool readingZipped() const noexcept;
    void publish(std::int32_t code, bool zipped);

    // deriveParamsArgon2id, on the session's work area only with lendWorkArea (see
    // Argon2WorkArea::hashId): the text operations lend it for texts up to kWorkAreaText bytes,
    // whose own buffers are small beside Argon2id's memory, so that keeping the area never
    // raises an operation's peak memory.
    static constexpr std::size_t kWorkAreaText = std::size_t{64} << 10;
    MessageKeys deriveArgon2id(const ByteArray& salt, std::optional<std::int8_t> paramsByte,
                               int keyLength, int nonceLength, std::optional<int> authKeyLength,
                               std::optional<std::int32_t> appCode,
                               std::optional<std::int32_t> version, bool lendWorkArea) const;
    // A salt of n bytes from a seed of the session's reserve, mixed as getRandomBA mixes.
    ByteArray takeSalt(int n);

    // An envelope of version 3 or 2 cut into salt and body at its row's salt length: the salt
    // copied, the body left in place after it (bodyLength bytes before the header byte).
    // Records the header's code and compression flag first (the reading keeps them on failure);
    // UnknownAlgorithmError for a code without a row, IndexError for bytes shorter than the salt.
    struct EnvelopeParts {
        const AlgorithmBean& row;
        ByteArray salt;
        int bodyLength;
    };
    EnvelopeParts openEnvelope(const ByteArray& bytes, std::int8_t header);
    // The vault entry of a row; absent when there is none.
    std::optional<ByteArray> vaultEntry(const char16_t* prefix, int bits) const;
    // The F5 key of a steganogram of width x height, from a copy of the SHA3-512 password hash
    // taken under the lock. FatalError "MKE Error: Master Key is NULL" after wiping.
    ByteArray steganogramKey(std::int32_t width, std::int32_t height) const;
    // The same from a copy of the hash taken earlier (by steganogramHash).
    ByteArray steganogramKey(std::int32_t width, std::int32_t height,
                             const ByteArray& passwordHash) const;
    // A copy of the SHA3-512 password hash, taken under the lock (the caller wipes it); none
    // after wiping.
    std::optional<ByteArray> steganogramHash() const;
    // The two steganogram operations, whose callers turn a failed allocation into RuntimeError.
    void exportSteganogram(const std::u16string& text, const RawImage& image,
                           const std::filesystem::path& file, std::int32_t quality);
    std::u16string importSteganogram(const std::filesystem::path& file, std::int32_t width,
                                     std::int32_t height);
    // The stream, or the data itself when keepIfShorter and the stream is longer; records which
    // in lastEncZipped.
    ByteArray keepShorter(ByteArray stream, const ByteArray& data, bool keepIfShorter);

    std::map<std::int32_t, Row> availableAlgorithms;
    // "KS" + key bits and "IS" + block bits.
    std::map<std::u16string, ByteArray> keysVault;
    // Skein-1024-1024 of the converted password (128 bytes).
    ByteArrayPtr l0PWHash;
    // The master key of the current format: HKDF of the converted password (256 bytes).
    ByteArrayPtr l0PWHashV3;
    // SHA3-512 of the converted password (64 bytes).
    ByteArrayPtr l0PWHashB;
    // BLAKE2b-512 of l0PWHashV3 followed by l0PWHashB.
    ByteArrayPtr masterKeyIntegrityCheck;
    std::int32_t purpose;
    std::atomic<std::int32_t> encryptAlgorithmCode;
    std::atomic<std::int32_t> decryptAlgorithmCode{0};
    std::atomic<bool> lastEncZipped{false};
    std::atomic<bool> lastDecZipped{false};
    std::int32_t currentPasswordStrength = 0;

    mutable std::recursive_mutex instanceLock;
    // Argon2id's memory, mapped at the first derivation and kept for the next ones.
    mutable Argon2WorkArea argon2Memory;
    // Last, so that its worker stops first.
    SaltReserve saltReserve;
};

}  // namespace encengine
