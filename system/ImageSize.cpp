#include "system/ImageSize.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string>
#include <system_error>

namespace platform {

namespace {

// The failed call's errno, or EIO where it left none.
std::system_error systemError(const std::string& what) {
    return std::system_error(errno != 0 ? errno : EIO, std::generic_category(), what);
}

// ITU-T T.81, B.1.1.3 and table B.1: the markers without a length field, and the frame markers.
bool standalone(int marker) {
    return marker == 0x01 || (marker >= 0xD0 && marker <= 0xD8);
}

bool frameMarker(int marker) {
    // 0xC4 (DHT), 0xC8 (JPG) and 0xCC (DAC) share the range but start no frame.
    return marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
}

// A byte source: a file read piece by piece, or bytes in memory. next() is -1 at the end.
class Source {
public:
    virtual ~Source() = default;
    virtual int next() = 0;
    // Skips n bytes; false when the data ends first.
    virtual bool skip(long n) = 0;

    int need(const char* where) {
        const int b = next();
        if (b < 0) throw ImageFormatError(std::string("JPEG data ends ") + where);
        return b;
    }
    int need16(const char* where) {
        const int high = need(where);
        return high << 8 | need(where);
    }
};

// Read through a descriptor of its own: the path is refused unless it names a regular file,
// before it is opened (a named pipe would block the open, a device act on it), and again on
// what was opened.
class FileSource final : public Source {
public:
    explicit FileSource(const std::filesystem::path& file) : name(file.string()) {
        struct stat info {};
        if (::stat(name.c_str(), &info) != 0) fail("cannot open ");
        if (!S_ISREG(info.st_mode)) notRegular(info);
        do {
            fd = ::open(name.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        } while (fd < 0 && errno == EINTR);
        if (fd < 0) fail("cannot open ");
        if (::fstat(fd, &info) != 0) fail("cannot read ");
        if (!S_ISREG(info.st_mode)) notRegular(info);
    }
    ~FileSource() override {
        if (fd >= 0) ::close(fd);
    }
    FileSource(const FileSource&) = delete;
    FileSource& operator=(const FileSource&) = delete;

    int next() override {
        if (at == filled && !fill()) return -1;
        return buffer[at++];
    }
    bool skip(long n) override {
        while (n > 0) {
            if (at == filled && !fill()) return false;
            const long step = std::min<long>(n, static_cast<long>(filled - at));
            at += static_cast<std::size_t>(step);
            n -= step;
        }
        return true;
    }

private:
    bool fill() {
        for (;;) {
            const ssize_t n = ::read(fd, buffer, sizeof buffer);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) fail("cannot read ");
            at = 0;
            filled = static_cast<std::size_t>(n);
            return n > 0;
        }
    }
    [[noreturn]] void fail(const char* what) const { throw systemError(what + name); }
    [[noreturn]] void notRegular(const struct stat& info) const {
        throw NotRegularFileError(S_ISDIR(info.st_mode) ? EISDIR : EINVAL, "cannot read " + name);
    }

    std::string name;
    int fd = -1;
    unsigned char buffer[4096];
    std::size_t at = 0;
    std::size_t filled = 0;
};

class MemorySource final : public Source {
public:
    explicit MemorySource(const std::vector<std::int8_t>& bytes) : bytes(bytes) {}
    int next() override { return at < bytes.size() ? bytes[at++] & 0xFF : -1; }
    bool skip(long n) override {
        if (static_cast<std::size_t>(n) > bytes.size() - at) {
            at = bytes.size();
            return false;
        }
        at += static_cast<std::size_t>(n);
        return true;
    }

private:
    const std::vector<std::int8_t>& bytes;
    std::size_t at = 0;
};

ImageSize read(Source& in) {
    if (in.next() != 0xFF || in.next() != 0xD8)
        throw ImageFormatError("not a JPEG file (no start-of-image marker)");
    for (;;) {
        // Bytes outside a segment are skipped, as decoders do; a marker may be preceded by any
        // number of 0xFF fill bytes.
        int b = in.need("before its frame header");
        while (b != 0xFF)
            b = in.need("before its frame header");
        int marker = in.need("before its frame header");
        while (marker == 0xFF)
            marker = in.need("before its frame header");
        if (marker == 0x00 || standalone(marker)) continue;
        if (marker == 0xD9) throw ImageFormatError("JPEG image ends before its frame header");
        if (marker == 0xDA) throw ImageFormatError("JPEG scan comes before any frame header");
        const int length = in.need16("inside a marker segment");
        if (length < 2)
            throw ImageFormatError("JPEG marker segment of " + std::to_string(length) + " bytes");
        if (frameMarker(marker)) {
            if (length < 8)
                throw ImageFormatError("JPEG frame header of " + std::to_string(length) + " bytes");
            in.need("inside the frame header");  // sample precision
            ImageSize size;
            size.height = in.need16("inside the frame header");
            size.width = in.need16("inside the frame header");
            if (size.height == 0)
                throw ImageFormatError("JPEG frame leaves its height to a DNL segment");
            if (size.width == 0) throw ImageFormatError("JPEG frame of width 0");
            return size;
        }
        if (!in.skip(length - 2)) throw ImageFormatError("JPEG data ends inside a marker segment");
    }
}

}  // namespace

ImageSize ImageSize::ofJpegFile(const std::filesystem::path& file) {
    FileSource in(file);
    return read(in);
}

ImageSize ImageSize::ofJpeg(const std::vector<std::int8_t>& bytes) {
    MemorySource in(bytes);
    return read(in);
}

}  // namespace platform
