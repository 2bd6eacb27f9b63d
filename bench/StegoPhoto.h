// What the steganogram benchmarks share: the photograph they run on (decoded once by libjpeg),
// its pixels as a RawImage, a per-process work directory, and running a command as a process.
// The photograph comes from bench/stego-setup; ENCENGINE_STEGO_PHOTO names another JPEG.
#pragma once

#include <sys/wait.h>
#include <unistd.h>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <jpeglib.h>

#include "encengine/steganography/RawImage.h"

namespace encengine::bench {

inline std::string photoPath() {
    const char* env = std::getenv("ENCENGINE_STEGO_PHOTO");
    return env != nullptr ? env : "/usr/share/wallpapers/Path/contents/images/2560x1600.jpg";
}

// A file in this process's work directory (removeWorkDirectory deletes it all).
inline std::string work(const std::string& name) {
    static const std::filesystem::path dir = [] {
        auto d = std::filesystem::temp_directory_path() /
                 ("encengine-bench-stego-" + std::to_string(::getpid()));
        std::filesystem::create_directories(d);
        return d;
    }();
    return (dir / name).string();
}

inline void removeWorkDirectory() {
    std::filesystem::remove_all(std::filesystem::path(work("x")).parent_path());
}

struct Photo {
    int width = 0;
    int height = 0;
    std::vector<unsigned char> rgb;
};

namespace detail {

struct JpegError {
    jpeg_error_mgr pub;
    std::jmp_buf jump;
};

inline void onJpegError(j_common_ptr cinfo) {
    std::longjmp(reinterpret_cast<JpegError*>(cinfo->err)->jump, 1);
}

}  // namespace detail

// The photograph as RGB samples; the program ends with a message when there is none.
inline const Photo& photo() {
    static const Photo p = [] {
        Photo out;
        FILE* file = std::fopen(photoPath().c_str(), "rb");
        if (file == nullptr) {
            std::fprintf(stderr, "no photograph at %s: run bench/stego-setup\n",
                         photoPath().c_str());
            std::exit(1);
        }
        jpeg_decompress_struct cinfo{};
        detail::JpegError err{};
        cinfo.err = jpeg_std_error(&err.pub);
        err.pub.error_exit = detail::onJpegError;
        if (setjmp(err.jump)) {
            std::fprintf(stderr, "cannot decode %s\n", photoPath().c_str());
            std::exit(1);
        }
        jpeg_create_decompress(&cinfo);
        jpeg_stdio_src(&cinfo, file);
        jpeg_read_header(&cinfo, TRUE);
        cinfo.out_color_space = JCS_RGB;
        jpeg_start_decompress(&cinfo);
        out.width = static_cast<int>(cinfo.output_width);
        out.height = static_cast<int>(cinfo.output_height);
        out.rgb.resize(static_cast<std::size_t>(out.width) * out.height * 3);
        while (cinfo.output_scanline < cinfo.output_height) {
            JSAMPROW row =
                out.rgb.data() + static_cast<std::size_t>(cinfo.output_scanline) * out.width * 3;
            jpeg_read_scanlines(&cinfo, &row, 1);
        }
        jpeg_finish_decompress(&cinfo);
        jpeg_destroy_decompress(&cinfo);
        std::fclose(file);
        return out;
    }();
    return p;
}

// The photograph's pixels packed 0xRRGGBB.
inline const RawImage& image() {
    static const RawImage raw = [] {
        const Photo& p = photo();
        IntArray pixels(static_cast<std::size_t>(p.width) * p.height);
        for (std::size_t i = 0; i < pixels.size(); ++i) {
            pixels[i] = p.rgb[3 * i] << 16 | p.rgb[3 * i + 1] << 8 | p.rgb[3 * i + 2];
        }
        return RawImage(std::move(pixels), p.width, p.height);
    }();
    return raw;
}

// Runs a command and returns its exit status.
inline int runProcess(const std::vector<std::string>& argv) {
    const pid_t pid = ::fork();
    if (pid == 0) {
        std::vector<char*> args;
        for (const auto& a : argv)
            args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        ::execvp(args[0], args.data());
        ::_exit(127);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    return status;
}

}  // namespace encengine::bench
