/*
 * Models a file-browser entry. Each constructor turns its input into a normalised '/'-separated
 * UTF-16 path, converts it through Helpers to the platform's path type, and then calls
 * processCommon. That call sets the encrypted flag once, from the name and the file's first bytes.
 * compareTo orders entries for display and asks the file system about directories on every call.
 * The selection and back-entry flags change only through their setters.
 */
#include "encengine/textengine/CryptFile.h"

#include <fstream>

#include "encengine/foundation/Exceptions.h"
#include "encengine/foundation/Strings.h"
#include "encengine/textengine/Helpers.h"

namespace encengine {

namespace {

// The path form of the platform's file type: no repeated separators and no trailing one.
std::u16string normalised(const std::u16string& path) {
    std::u16string out;
    out.reserve(path.size());
    for (char16_t c : path) {
        if (c == u'/' && !out.empty() && out.back() == u'/') continue;
        out.push_back(c);
    }
    // For example, "a//b/" becomes "a/b"; a lone "/" keeps its slash because only paths longer
    // than one unit lose the trailing one.
    if (out.size() > 1 && out.back() == u'/') out.pop_back();
    return out;
}

std::u16string joined(const std::u16string& parent, const std::u16string& child) {
    // An empty parent gives "/child", a path under the root.
    if (parent.empty()) return normalised(u"/" + child);
    return normalised(parent + u"/" + child);
}

// The path of a "file:" URI, its %XX escapes decoded as UTF-8.
std::u16string uriPath(const std::u16string& text) {
    const std::size_t colon = text.find(u':');
    const std::size_t slash = text.find(u'/');
    // The colon must come before any slash and not at index 0, so "a/b:c" and ":x" are both
    // rejected.
    if (colon == std::u16string::npos || colon == 0 ||
        (slash != std::u16string::npos && slash < colon)) {
        throw InvalidArgumentError("URI is not absolute");
    }
    std::u16string scheme = Strings::toLowerCase(text.substr(0, colon));
    if (scheme != u"file") throw InvalidArgumentError("URI scheme is not \"file\"");
    std::u16string rest = text.substr(colon + 1);
    if (rest.empty() || rest[0] != u'/') throw InvalidArgumentError("URI is not hierarchical");
    if (rest.find(u'#') != std::u16string::npos)
        throw InvalidArgumentError("URI has a fragment component");
    if (rest.find(u'?') != std::u16string::npos)
        throw InvalidArgumentError("URI has a query component");
    // rest "//host/x" finds its next slash at 6 and fails, "///x" finds it at 2 and becomes "/x",
    // and "//" finds none and fails.
    if (rest.size() >= 2 && rest[1] == u'/') {
        // "file://host/..." names a host; "file:///path" has an empty one.
        const std::size_t end = rest.find(u'/', 2);
        if (end != 2) throw InvalidArgumentError("URI has an authority component");
        rest = rest.substr(2);
    }
    ByteArray bytes;
    for (std::size_t i = 0; i < rest.size(); ++i) {
        // A '%' takes the next two units as hex; a trailing "%2" or a non-hex pair raises the
        // malformed-escape error with the index of the '%'.
        if (rest[i] == u'%') {
            const std::u16string pair = rest.substr(i + 1, 2);
            const std::string malformed = "Malformed escape pair at index " + std::to_string(i);
            if (pair.size() != 2) throw InvalidArgumentError(malformed);
            try {
                bytes.push_back(Helpers::hexStringToByteArray(pair)[0]);
            } catch (const DataFormatError&) {
                throw InvalidArgumentError(malformed);
            }
            i += 2;
        } else {
            // Other units go in as their UTF-8 bytes, so escaped and literal characters are
            // decoded together as one UTF-8 text.
            const ByteArray utf8 = Strings::toUTF8ByteArray(rest.substr(i, 1));
            bytes.insert(bytes.end(), utf8.begin(), utf8.end());
        }
    }
    const std::u16string path = Strings::fromUTF8ByteArray(bytes);
    if (path.empty()) throw InvalidArgumentError("URI path component is empty");
    return normalised(path);
}

}  // namespace

CryptFile::CryptFile(const std::filesystem::path& file)
    : file(Helpers::toPath(normalised(Helpers::toText(file)))) {
    processCommon();
}

CryptFile::CryptFile(const std::u16string& pathname) : file(Helpers::toPath(normalised(pathname))) {
    processCommon();
}

CryptFile::CryptFile(const URI& uri) : file(Helpers::toPath(uriPath(uri.text))) {
    processCommon();
}

CryptFile::CryptFile(const std::filesystem::path& parent, const std::u16string& child)
    : file(Helpers::toPath(joined(Helpers::toText(parent), child))) {
    processCommon();
}

CryptFile::CryptFile(const std::u16string& parent, const std::u16string& child)
    : file(Helpers::toPath(joined(parent, child))) {
    processCommon();
}

std::u16string CryptFile::getPath() const {
    return Helpers::toText(file);
}

std::u16string CryptFile::getName() const {
    const std::u16string path = getPath();
    const std::size_t slash = path.rfind(u'/');
    // For "/" the name is empty, and for a path without '/' it is the whole path.
    return slash == std::u16string::npos ? path : path.substr(slash + 1);
}

bool CryptFile::isDirectory() const {
    std::error_code ec;
    // The error_code form makes a missing or unreadable path report false instead of throwing.
    return std::filesystem::is_directory(file, ec);
}

void CryptFile::processCommon() {
    const std::u16string name = getName();
    static const std::u16string suffix = u".enc";
    // The suffix test is case-sensitive, so "x.ENC" is never read for the marker.
    if (name.size() < suffix.size() ||
        name.compare(name.size() - suffix.size(), suffix.size(), suffix) != 0) {
        return;
    }
    std::ifstream in(file, std::ios::binary);
    char marker[3] = {0, 0, 0};
    // A file that cannot be opened, or one shorter than three bytes, fails the read and keeps
    // encrypted false.
    if (!in.read(marker, 3)) return;
    // Three bytes of UTF-8 that read "Zin" in any case can only be these ASCII letters.
    auto is = [](char c, char lower) { return c == lower || c == lower - 'a' + 'A'; };
    encrypted = is(marker[0], 'z') && is(marker[1], 'i') && is(marker[2], 'n');
}

int CryptFile::compareTo(const CryptFile& other) const {
    // This entry's back flag is checked first, so a back entry sorts before anything else.
    if (backDir) return -1;
    if (other.backDir) return 1;
    const bool dir = isDirectory(), otherDir = other.isDirectory();
    if (dir && !otherDir) return -1;
    if (!dir && otherDir) return 1;
    // Unit by unit, each folded to upper and then to lower case (ASCII), as a case-blind
    // string comparison does.
    const std::u16string a = Strings::toLowerCase(Strings::toUpperCase(getName()));
    const std::u16string b = Strings::toLowerCase(Strings::toUpperCase(other.getName()));
    // Folded names are compared lexicographically by UTF-16 unit, and the result is reduced to -1,
    // 0 or 1.
    return a.compare(b) < 0 ? -1 : (a == b ? 0 : 1);
}

}  // namespace encengine
