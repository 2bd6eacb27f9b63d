// A .txt file from outside through the main screen's loader, Documents::readTextFile, and the
// file reader under it, platform::FileReader, against plain models written here: the size bound,
// the UTF-8 check (RFC 3629), the byte-order mark, the Windows line ends, and the length of the
// longest paragraph that the text areas bound (TextView::longestParagraph).
//
// The first input byte chooses the bound (bits 0 and 1: the main screen's, the file's size, one
// byte less, one byte more) and the file (bit 2 clear: the rest of the input; set: the next two
// bytes are b1 and d, a signed number, and the rest is repeated and cut to b1 x 5,000 + d bytes,
// so that files of a few bytes of input cross the main screen's bounds of 1,000,000 bytes and
// 200,000-unit paragraphs, and the file reader's pieces of 1 MiB, at any offset).
#include "ui/platform/FileReader.h"
#include "ui/platform/TextView.h"
#include "ui/screens/main/FirstViewController.h"
#include "ui/screens/services/Documents.h"

#include "fuzz/FuzzInput.h"
#include "fuzz/FuzzText.h"
#include "fuzz/ui/UiFuzz.h"

#include <QFile>

#include <algorithm>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace {

using ui::platform::FileReader;
using ui::screens::Documents;

// RFC 3629: the shortest form of a code point up to U+10FFFF that is no surrogate; anything else
// makes the whole file unreadable. (The models write through pointers: the standard library's
// member functions are instrumented, and a call of one per unit would cost most of the time.)
// Both write into room made once per process and give a view of it.
FUZZ_MODEL char16_t* room(std::size_t units) {
    static std::vector<char16_t> room;
    if (room.size() < units) room.resize(units);
    return room.data();
}

FUZZ_MODEL std::optional<std::u16string_view> utf8Model(const unsigned char* p, std::size_t size) {
    char16_t* const out = room(size);
    char16_t* o = out;
    for (std::size_t i = 0; i < size;) {
        const unsigned lead = p[i];
        int more = 0;
        char32_t c = 0;
        char32_t least = 0;
        if (lead < 0x80) {
            c = lead;
        } else if (lead >= 0xC2 && lead <= 0xDF) {
            more = 1, c = lead & 0x1F, least = 0x80;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            more = 2, c = lead & 0x0F, least = 0x800;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            more = 3, c = lead & 0x07, least = 0x10000;
        } else {
            return std::nullopt;
        }
        if (size - i - 1 < static_cast<std::size_t>(more)) return std::nullopt;
        for (int k = 1; k <= more; ++k) {
            if ((p[i + k] & 0xC0) != 0x80) return std::nullopt;
            c = c << 6 | (p[i + k] & 0x3F);
        }
        if (c < least || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return std::nullopt;
        if (c < 0x10000) {
            *o++ = static_cast<char16_t>(c);
        } else {
            *o++ = static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10));
            *o++ = static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
        }
        i += 1 + static_cast<std::size_t>(more);
    }
    return std::u16string_view(out, static_cast<std::size_t>(o - out));
}

// The text the loader gives: one byte-order mark at the start dropped (a second is a character
// of the text), then every "\r\n" made "\n".
FUZZ_MODEL std::optional<std::u16string_view> loaderModel(const std::string& bytes) {
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const bool mark = bytes.size() >= 3 && p[0] == 0xEF && p[1] == 0xBB && p[2] == 0xBF;
    const std::optional<std::u16string_view> text =
        mark ? utf8Model(p + 3, bytes.size() - 3) : utf8Model(p, bytes.size());
    if (!text) return std::nullopt;
    char16_t* const t = room(0);
    const std::size_t size = text->size();
    std::size_t n = 0;
    for (std::size_t i = 0; i < size; ++i) {
        if (!(t[i] == u'\r' && i + 1 < size && t[i + 1] == u'\n')) t[n++] = t[i];
    }
    return std::u16string_view(t, n);
}

// The longest run of units between line feeds and paragraph separators.
FUZZ_MODEL qsizetype longestParagraphModel(std::u16string_view text) {
    qsizetype longest = 0;
    qsizetype run = 0;
    const char16_t* const t = text.data();
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (t[i] == u'\n' || t[i] == u'\u2029') {
            run = 0;
        } else if (++run > longest) {
            longest = run;
        }
    }
    return longest;
}

// The file the input describes (see the top).
FUZZ_MODEL std::string fileOf(const std::uint8_t* data, std::size_t size, bool repeated) {
    if (!repeated) return std::string(reinterpret_cast<const char*>(data), size);
    if (size < 3) return std::string();
    const auto length = static_cast<std::size_t>(
        std::max(0L, long{data[0]} * 5000 + static_cast<std::int8_t>(data[1])));
    std::string file(length, '\0');
    char* const f = file.data();
    for (std::size_t i = 0; i < length; ++i)
        f[i] = static_cast<char>(data[2 + i % (size - 2)]);
    return file;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::ui::startApplication();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::uint8_t mode = data[0];
    const std::string file = fileOf(data + 1, size - 1, (mode & 4) != 0);
    const auto fileSize = static_cast<qint64>(file.size());
    qint64 bound = ui::screens::FirstViewController::maxTextFileBytes;
    switch (mode & 3) {
        case 1:
            bound = fileSize;
            break;
        case 2:
            bound = std::max<qint64>(fileSize - 1, 0);
            break;
        case 3:
            bound = fileSize + 1;
            break;
    }
    const bool tooLarge = fileSize > bound;
    // A memory file (its /proc/self/fd path, a link to it): a regular file, and no disk.
    const QString path = QString::fromStdString(
        fuzz::inputFile(reinterpret_cast<const std::uint8_t*>(file.data()), file.size()));

    // The file reader: a regular file within the bound is read whole, one beyond it refused.
    const FileReader::Examined seen = FileReader::examine(path, bound);
    fuzz::require(
        seen.refusal == (tooLarge ? FileReader::Refusal::TooLarge : FileReader::Refusal::None) &&
            seen.size == fileSize,
        "examine sees the file's size against the bound");
    {
        FileReader::Contents read = FileReader::read(path, bound);
        if (tooLarge) {
            fuzz::require(read.refusal == FileReader::Refusal::TooLarge && read.bytes.isEmpty(),
                          "read refuses a file beyond the bound");
        } else {
            fuzz::require(read.succeeded() &&
                              static_cast<std::size_t>(read.bytes.size()) == file.size() &&
                              std::memcmp(read.bytes.constData(), file.data(), file.size()) == 0,
                          "read gives the file");
        }
    }
    {
        QFile opened;
        const FileReader::Refusal refusal = FileReader::open(opened, path, bound);
        if (tooLarge) {
            fuzz::require(refusal == FileReader::Refusal::TooLarge && !opened.isOpen(),
                          "open refuses a file beyond the bound");
        } else {
            // (Reading it on is QFile's.)
            fuzz::require(refusal == FileReader::Refusal::None && opened.isReadable() &&
                              opened.size() == fileSize,
                          "open gives the file");
        }
    }

    // The loader.
    const Documents::TextFileContents contents = Documents::readTextFile(path, bound);
    if (tooLarge) {
        fuzz::require(contents.tooLarge && !contents.text, "a file beyond the bound gives no text");
        return 0;
    }
    fuzz::require(!contents.tooLarge, "a file within the bound is not too large");
    const std::optional<std::u16string_view> expected = loaderModel(file);
    if (!expected) {
        fuzz::require(!contents.text, "a file that is no UTF-8 gives no text");
        return 0;
    }
    fuzz::require(
        contents.text && static_cast<std::size_t>(contents.text->size()) == expected->size() &&
            (expected->empty() ||
             std::memcmp(contents.text->utf16(), expected->data(), 2 * expected->size()) == 0),
        "the text is the file's");
    // The main screen takes the text when it has at most maxTextLength units and no paragraph
    // longer than maxParagraphLength (FirstViewController::fitsTextAreas).
    fuzz::require(ui::platform::TextView::longestParagraph(*contents.text) ==
                      longestParagraphModel(*expected),
                  "the longest paragraph is the model's");
    return 0;
}
