// UTF-8 conversion with the engine's own rules, one-byte-per-character conversions,
// ASCII case mapping, splitting and string lists. Text is UTF-16 (std::u16string).
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "encengine/foundation/OutputStream.h"
#include "encengine/foundation/Types.h"

namespace encengine {

// A list of strings that can be iterated.
class StringList {
public:
    virtual ~StringList() = default;
    virtual bool add(const std::u16string& s) = 0;
    virtual std::u16string get(int index) const = 0;
    virtual int size() const = 0;
    virtual std::vector<std::u16string> toStringArray() const = 0;
    // to - from entries holding the elements from index from, up to index to or the end of
    // the list; entries past the end stay absent.
    virtual std::vector<std::optional<std::u16string>> toStringArray(int from, int to) const = 0;

    virtual std::vector<std::u16string>::const_iterator begin() const = 0;
    virtual std::vector<std::u16string>::const_iterator end() const = 0;
};

class Strings final {
public:
    Strings() = delete;

    // Decodes by the lead byte alone; continuation bytes are not checked. A sequence cut off by
    // the end of the array raises IndexError.
    static std::u16string fromUTF8ByteArray(const ByteArray& bytes);
    // The same over `length` bytes from `bytes`.
    static std::u16string fromUTF8ByteArray(const std::int8_t* bytes, std::size_t length);
    // Whether fromUTF8ByteArray of the bytes would give `text`, without making that text; it
    // raises IndexError where that would.
    static bool equalsUTF8(std::u16string_view text, const std::int8_t* bytes, std::size_t length);
    // Encodes UTF-16 text; an unpaired surrogate raises InvalidStateError
    // "invalid UTF-16 codepoint".
    static ByteArray toUTF8ByteArray(const std::u16string& string);
    // The length of that encoding, with the same check of the surrogates.
    static std::size_t utf8Length(std::u16string_view string);
    // Writes the encoding to `out`, which has room for utf8Length(string) bytes, and returns
    // the end of what it wrote; an unpaired surrogate raises InvalidStateError, as above.
    static std::int8_t* writeUTF8(std::u16string_view string, std::int8_t* out);
    // Appends the encoding to an array (reserve utf8Length(string) more to keep it in place);
    // on an unpaired surrogate the array keeps what was appended before the piece that holds it.
    static void appendUTF8(std::u16string_view string, ByteArray& out);
    // The same encoding, written to the stream one byte at a time.
    static void toUTF8ByteArray(const std::u16string& string, OutputStream& out);

    // ASCII-only case mapping; every other character is unchanged.
    static std::u16string toUpperCase(const std::u16string& string);
    static std::u16string toLowerCase(const std::u16string& string);

    // One byte per character: the low 8 bits.
    static ByteArray toByteArray(const std::u16string& string);
    // Writes the low 8 bits of character i to buf[off + i]; returns the string length.
    static int toByteArray(const std::u16string& string, ByteArray& buf, int off);
    // One character per byte, the byte taken unsigned.
    static std::u16string fromByteArray(const ByteArray& bytes);
    static CharArray asCharArray(const ByteArray& bytes) { return fromByteArray(bytes); }

    // Splits at each delimiter that has text before it; a delimiter at the start of the
    // remainder ends the splitting (",a" stays one piece, "a,,b" gives "a" and ",b").
    static std::vector<std::u16string> split(const std::u16string& input, char16_t delimiter);

    static std::unique_ptr<StringList> newList();

    class StringListImpl final : public StringList {
    public:
        bool add(const std::u16string& s) override;
        std::u16string get(int index) const override;
        int size() const override { return static_cast<int>(strings.size()); }
        std::vector<std::u16string> toStringArray() const override { return strings; }
        std::vector<std::optional<std::u16string>> toStringArray(int from, int to) const override;
        std::u16string set(int index, const std::u16string& s);
        void add(int index, const std::u16string& s);

        std::vector<std::u16string>::const_iterator begin() const override {
            return strings.begin();
        }
        std::vector<std::u16string>::const_iterator end() const override { return strings.end(); }

    private:
        std::vector<std::u16string> strings;
    };
};

}  // namespace encengine
