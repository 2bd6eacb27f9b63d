/*
 * Uses libjpeg directly as an independent reference decoder and encoder, with an error hook that
 * longjmps back carrying libjpeg's message, so a bad file yields that message instead of ending
 * the process. The coefficient reader copies tables, sampling factors and MCU-padded block arrays,
 * and scanOrderZigZag replays those blocks in the order a scan visits them. Test pictures are
 * built deterministically from an xorshift generator, then written as PNM for the cjpeg tool or
 * encoded by JpegEncoder. Temporary files share one per-process directory that tempPath creates on
 * first use; endChildProcess removes it before exiting, because std::_Exit runs no destructors.
 */
#include "tests/steganography/JpegTestSupport.h"

#include <unistd.h>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include <gtest/gtest.h>
#include <jpeglib.h>

#include "encengine/foundation/OutputStream.h"
#include "encengine/steganography/JpegEncoder.h"
#include "tests/common/TestSupport.h"

namespace encengine::test {

namespace {

// pub must stay the first member: libjpeg holds a pointer to it, and onError casts that pointer
// back to the whole struct.
struct ErrorManager {
    jpeg_error_mgr pub;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
};

// libjpeg requires error_exit never to return, so the message is formatted into the struct first
// and control then jumps to the setjmp in the caller.
void onError(j_common_ptr cinfo) {
    auto* err = reinterpret_cast<ErrorManager*>(cinfo->err);
    (*cinfo->err->format_message)(cinfo, err->message);
    std::longjmp(err->jump, 1);
}

// Replaces the default handler, which prints; a negative level is a warning and is only counted,
// while levels of zero and up are trace messages and are dropped.
void onMessage(j_common_ptr cinfo, int level) {
    if (level < 0) ++cinfo->err->num_warnings;  // count warnings, print nothing
}

// Xorshift step with shifts 13, 17 and 5, updating the caller's state in place; a zero state stays
// zero forever.
std::uint32_t nextRandom(std::uint32_t& state) {
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    return state;
}

int clamp255(int v) {
    return v < 0 ? 0 : (v > 255 ? 255 : v);
}

// Runs `body` on a libjpeg decompressor reading `jpeg`; returns libjpeg's error message, or the
// empty text, and the number of warnings.
template <typename Body>
std::string withDecompressor(const ByteArray& jpeg, long& warnings, Body body) {
    jpeg_decompress_struct cinfo{};
    ErrorManager err{};
    cinfo.err = jpeg_std_error(&err.pub);
    err.pub.error_exit = onError;
    err.pub.emit_message = onMessage;
    // setjmp returns nonzero only when onError jumps back; the struct is destroyed there and
    // `warnings` is left as it was.
    if (setjmp(err.jump)) {
        jpeg_destroy_decompress(&cinfo);
        return err.message;
    }
    jpeg_create_decompress(&cinfo);
    // libjpeg reads straight from the array's storage, so `jpeg` must stay alive while `body`
    // runs.
    jpeg_mem_src(&cinfo, reinterpret_cast<const unsigned char*>(jpeg.data()), jpeg.size());
    jpeg_read_header(&cinfo, TRUE);
    body(cinfo);
    // Warnings are reported only when the body finished without an error.
    warnings = err.pub.num_warnings;
    jpeg_destroy_decompress(&cinfo);
    return "";
}

}  // namespace

// jpegNaturalOrder[z] is the natural index of zig-zag position z, so `append` reorders each block
// from natural order to zig-zag order.
std::vector<std::int32_t> LibjpegCoefficients::scanOrderZigZag() const {
    std::vector<std::int32_t> out;
    const auto append = [&out](const std::array<std::int32_t, 64>& block) {
        for (int z = 0; z < 64; ++z)
            out.push_back(block[JpegEncoder::jpegNaturalOrder[z]]);
    };
    if (components == 1) {
        // A single-component scan is not interleaved and covers only the blocks over the image,
        // ceil(width/8) per row; for width 37 that is 5, and blocksWide[0] serves as the row
        // stride.
        const int wide = (width + 7) / 8;
        const int high = (height + 7) / 8;
        for (int r = 0; r < high; ++r) {
            for (int c = 0; c < wide; ++c)
                append(blocks[0][r * blocksWide[0] + c]);
        }
        return out;
    }
    // An MCU spans 8*hmax by 8*vmax pixels; for 37 x 91 with 2x2 luma, mcuWide = (37+15)/16 = 3
    // and mcuHigh = (91+15)/16 = 6.
    int hmax = 1, vmax = 1;
    for (int k = 0; k < components; ++k) {
        hmax = std::max(hmax, h[k]);
        vmax = std::max(vmax, v[k]);
    }
    const int mcuWide = (width + 8 * hmax - 1) / (8 * hmax);
    const int mcuHigh = (height + 8 * vmax - 1) / (8 * vmax);
    for (int r = 0; r < mcuHigh; ++r) {
        for (int c = 0; c < mcuWide; ++c) {
            for (int k = 0; k < components; ++k) {
                for (int i = 0; i < v[k]; ++i) {
                    for (int j = 0; j < h[k]; ++j) {
                        // Inside an MCU, component k contributes v[k] rows of h[k] blocks; MCU (r,
                        // c) starts at block row r*v[k] and block column c*h[k] of that
                        // component's padded array.
                        append(blocks[k][(r * v[k] + i) * blocksWide[k] + c * h[k] + j]);
                    }
                }
            }
        }
    }
    return out;
}

LibjpegCoefficients readCoefficients(const ByteArray& jpeg) {
    LibjpegCoefficients out;
    out.error = withDecompressor(jpeg, out.warnings, [&out](jpeg_decompress_struct& cinfo) {
        // Reads the whole file into virtual block arrays, one per component; the tables below come
        // from the same pass.
        jvirt_barray_ptr* arrays = jpeg_read_coefficients(&cinfo);
        out.width = static_cast<int>(cinfo.image_width);
        out.height = static_cast<int>(cinfo.image_height);
        out.components = cinfo.num_components;
        for (int t = 0; t < 4; ++t) {
            // Empty table slots leave their quant vector empty, so quant[t].size() is either 0 or
            // 64.
            if (cinfo.quant_tbl_ptrs[t] == nullptr) continue;
            for (int i = 0; i < 64; ++i)
                out.quant[t].push_back(cinfo.quant_tbl_ptrs[t]->quantval[i]);
        }
        // libjpeg leaves bits[0] unused; bits[1..16] count the codes of each length, and their sum
        // is how many huffval entries are meaningful.
        const auto copy = [](JHUFF_TBL* table, std::vector<int>& bits, std::vector<int>& values) {
            if (table == nullptr) return;
            int count = 0;
            for (int i = 1; i <= 16; ++i) {
                bits.push_back(table->bits[i]);
                count += table->bits[i];
            }
            for (int i = 0; i < count; ++i)
                values.push_back(table->huffval[i]);
        };
        // Only slots 0 and 1 are read, which matches the two entries each output array holds.
        for (int t = 0; t < 2; ++t) {
            copy(cinfo.dc_huff_tbl_ptrs[t], out.dcBits[t], out.dcValues[t]);
            copy(cinfo.ac_huff_tbl_ptrs[t], out.acBits[t], out.acValues[t]);
        }
        for (int k = 0; k < cinfo.num_components; ++k) {
            const jpeg_component_info& comp = cinfo.comp_info[k];
            out.h.push_back(comp.h_samp_factor);
            out.v.push_back(comp.v_samp_factor);
            // The coefficient arrays are padded to whole MCUs, dummy blocks included.
            int wide = static_cast<int>(comp.width_in_blocks);
            int high = static_cast<int>(comp.height_in_blocks);
            // For interleaved images, libjpeg rounds each array up to a whole number of sampling
            // factors; with width_in_blocks 5 and h = 2, the width becomes 6. One component keeps
            // its exact size.
            if (cinfo.num_components > 1) {
                wide = (wide + comp.h_samp_factor - 1) / comp.h_samp_factor * comp.h_samp_factor;
                high = (high + comp.v_samp_factor - 1) / comp.v_samp_factor * comp.v_samp_factor;
            }
            out.blocksWide.push_back(wide);
            out.blocksHigh.push_back(high);
            out.blocks.emplace_back();
            for (int r = 0; r < high; ++r) {
                // Fetches one block row, read-only, from the virtual array; the pointer is used
                // before the next access call.
                JBLOCKARRAY row = (*cinfo.mem->access_virt_barray)(
                    reinterpret_cast<j_common_ptr>(&cinfo), arrays[k], static_cast<JDIMENSION>(r),
                    1, FALSE);
                for (int c = 0; c < wide; ++c) {
                    std::array<std::int32_t, 64> block{};
                    for (int i = 0; i < 64; ++i)
                        block[i] = row[0][c][i];
                    out.blocks.back().push_back(block);
                }
            }
        }
        // Called only after every block row has been copied out.
        jpeg_finish_decompress(&cinfo);
    });
    return out;
}

LibjpegPixels decodePixels(const ByteArray& jpeg) {
    LibjpegPixels out;
    out.error = withDecompressor(jpeg, out.warnings, [&out](jpeg_decompress_struct& cinfo) {
        // With libjpeg's default output colour space, one component decodes to gray and three
        // YCbCr components decode to RGB; samples are stored row-major and interleaved.
        jpeg_start_decompress(&cinfo);
        out.width = static_cast<int>(cinfo.output_width);
        out.height = static_cast<int>(cinfo.output_height);
        out.components = cinfo.output_components;
        out.samples.resize(static_cast<std::size_t>(out.width) * out.height * out.components);
        while (cinfo.output_scanline < cinfo.output_height) {
            // Each call decodes into the row at output_scanline, and jpeg_read_scanlines advances
            // that counter, which ends the loop.
            JSAMPROW row = out.samples.data() + static_cast<std::size_t>(cinfo.output_scanline) *
                                                    out.width * out.components;
            jpeg_read_scanlines(&cinfo, &row, 1);
        }
        jpeg_finish_decompress(&cinfo);
    });
    return out;
}

ByteArray runCjpeg(const RawImage& image, const std::string& arguments, bool gray) {
    const std::string in = tempPath(gray ? "cjpeg-in.pgm" : "cjpeg-in.ppm");
    const std::string out = tempPath("cjpeg-out.jpg");
    {
        std::ofstream file(in, std::ios::binary);
        file << (gray ? "P5\n" : "P6\n") << image.getWidth() << ' ' << image.getHeight()
             << "\n255\n";
        for (std::int32_t p : image.getPixels()) {
            if (gray) {
                // A gray PNM takes bits 8 to 15, the green byte of the packed 0xRRGGBB pixel, as
                // its sample.
                file.put(static_cast<char>((p >> 8) & 0xFF));
            } else {
                file.put(static_cast<char>((p >> 16) & 0xFF));
                file.put(static_cast<char>((p >> 8) & 0xFF));
                file.put(static_cast<char>(p & 0xFF));
            }
        }
    }
    const std::string command = "cjpeg " + arguments + " -outfile '" + out + "' '" + in + "'";
    // When cjpeg fails, this throws before the removals, so both files stay until the temporary
    // directory is removed.
    if (std::system(command.c_str()) != 0) throw std::runtime_error("failed: " + command);
    ByteArray bytes = readFile(out);
    std::filesystem::remove(in);
    std::filesystem::remove(out);
    return bytes;
}

ByteArray cmykJpeg(int width, int height) {
    jpeg_compress_struct cinfo{};
    ErrorManager err{};
    cinfo.err = jpeg_std_error(&err.pub);
    err.pub.error_exit = onError;
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    // On a libjpeg error, the compressor and any buffer jpeg_mem_dest has allocated are released,
    // and the message is thrown.
    if (setjmp(err.jump)) {
        jpeg_destroy_compress(&cinfo);
        std::free(buffer);
        throw std::runtime_error(err.message);
    }
    jpeg_create_compress(&cinfo);
    jpeg_mem_dest(&cinfo, &buffer, &size);
    cinfo.image_width = static_cast<JDIMENSION>(width);
    cinfo.image_height = static_cast<JDIMENSION>(height);
    cinfo.input_components = 4;
    cinfo.in_color_space = JCS_CMYK;
    jpeg_set_defaults(&cinfo);
    jpeg_start_compress(&cinfo, TRUE);
    std::vector<unsigned char> row(static_cast<std::size_t>(width) * 4);
    while (cinfo.next_scanline < cinfo.image_height) {
        for (std::size_t i = 0; i < row.size(); ++i)
            row[i] = static_cast<unsigned char>(i * 7 + cinfo.next_scanline);
        JSAMPROW rows[1] = {row.data()};
        jpeg_write_scanlines(&cinfo, rows, 1);
    }
    jpeg_finish_compress(&cinfo);
    // The bytes are copied out before the compressor is destroyed and the libjpeg buffer is freed.
    ByteArray out(reinterpret_cast<std::int8_t*>(buffer),
                  reinterpret_cast<std::int8_t*>(buffer) + size);
    jpeg_destroy_compress(&cinfo);
    std::free(buffer);
    return out;
}

ByteArray encodePlain(const RawImage& image, int quality) {
    ByteArrayOutputStream out;
    // Passes an empty u"" string to the encoder, and the stream collects the whole file in memory.
    JpegEncoder encoder(image, quality, out, u"");
    encoder.Compress();
    return out.take();
}

RawImage texturedPicture(int width, int height, std::uint32_t seed) {
    // Each seed gives its own fixed pixel sequence, so a picture can be rebuilt exactly.
    std::uint32_t state = seed * 2654435761u + 1;
    IntArray pixels(static_cast<std::size_t>(width) * height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // Noise ranges over -20..20, and stripes over 0, 12, 24 or 36.
            const int noise = static_cast<int>(nextRandom(state) % 41) - 20;
            const int stripes = ((x / 3 + y / 5) % 4) * 12;
            // Red runs from 40 at x = 0 to 220 at the last column; max(1, ...) keeps a
            // one-pixel-wide picture from dividing by zero.
            const int r = clamp255(40 + 180 * x / std::max(1, width - 1) + noise + stripes);
            const int g = clamp255(220 - 150 * y / std::max(1, height - 1) + noise / 2);
            const int b = clamp255(60 + (x * y) % 97 + noise);
            pixels[static_cast<std::size_t>(y) * width + x] = (r << 16) | (g << 8) | b;
        }
    }
    return RawImage(std::move(pixels), width, height);
}

RawImage flatPicture(int width, int height, int spread, std::uint32_t seed) {
    std::uint32_t state = seed * 2246822519u + 7;
    IntArray pixels(static_cast<std::size_t>(width) * height);
    for (auto& p : pixels) {
        // d lies in 0..spread and is added to all three channels; spread 0 draws nothing from the
        // generator and gives the uniform colour (120, 124, 118).
        const int d =
            spread == 0
                ? 0
                : static_cast<int>(nextRandom(state) % static_cast<std::uint32_t>(spread + 1));
        p = ((120 + d) << 16) | ((124 + d) << 8) | (118 + d);
    }
    return RawImage(std::move(pixels), width, height);
}

RawImage uniformPicture(int width, int height, std::int32_t rgb) {
    return RawImage(IntArray(static_cast<std::size_t>(width) * height, rgb), width, height);
}

RawImage fromPixels(const LibjpegPixels& pixels) {
    IntArray packed(static_cast<std::size_t>(pixels.width) * pixels.height);
    for (std::size_t i = 0; i < packed.size(); ++i) {
        const std::uint8_t* s =
            pixels.samples.data() + i * static_cast<std::size_t>(pixels.components);
        // A gray sample is copied to R, G and B; colour pixels take the first three samples.
        packed[i] = pixels.components == 1 ? (s[0] << 16 | s[0] << 8 | s[0])
                                           : (s[0] << 16 | s[1] << 8 | s[2]);
    }
    return RawImage(std::move(packed), pixels.width, pixels.height);
}

RawImage forestPhotograph() {
    const LibjpegPixels pixels = decodePixels(readFile(dataPath("steganography/path-320x200.jpg")));
    // A libjpeg decoding failure is thrown as libjpeg's own message.
    if (!pixels.error.empty()) throw std::runtime_error(pixels.error);
    return fromPixels(pixels);
}

namespace {

// One directory per test process, made on first use and removed when the process ends. Only the
// process that made it removes it: a death test's child forked without a new program (gtest's
// "fast" style) shares the parent's directory and leaves it to the parent.
struct TempDir {
    std::filesystem::path path;
    // Records the pid at construction; a forked child inherits this value but has a different pid.
    pid_t maker = ::getpid();
    TempDir()
        : path(std::filesystem::temp_directory_path() /
               ("encengine-stego-" + std::to_string(::getpid()))) {
        std::filesystem::create_directories(path);
    }
    ~TempDir() { remove(); }
    void remove() const {
        if (::getpid() != maker) return;
        std::error_code ignored;
        // Errors are swallowed because this also runs from a destructor at process exit.
        std::filesystem::remove_all(path, ignored);
    }
};

// Lets endChildProcess reach the directory without creating it; null means tempPath was never
// called, so there is nothing to remove.
const TempDir* madeTempDir = nullptr;

const TempDir& tempDir() {
    // Function-local static, created on the first tempPath call and destroyed at normal process
    // exit.
    static const TempDir dir;
    madeTempDir = &dir;
    return dir;
}

}  // namespace

std::string tempPath(const std::string& name) {
    // The counter keeps repeated names apart within one process: runCjpeg's first use gives
    // "1-cjpeg-in.ppm" and then "2-cjpeg-out.jpg".
    static int counter = 0;
    return (tempDir().path / (std::to_string(++counter) + "-" + name)).string();
}

void endChildProcess() {
    // std::_Exit runs no destructor, so the directory goes here.
    if (madeTempDir != nullptr) madeTempDir->remove();
    // The exit status is 1 when this process has recorded any failed expectation.
    std::_Exit(::testing::Test::HasFailure() ? 1 : 0);
}

ByteArray readFile(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    // Throws when the file cannot be opened; otherwise every byte up to end of file is returned.
    if (!file) throw std::runtime_error("cannot read " + path);
    std::vector<char> bytes((std::istreambuf_iterator<char>(file)),
                            std::istreambuf_iterator<char>());
    return ByteArray(bytes.begin(), bytes.end());
}

void writeFile(const std::string& path, const ByteArray& bytes) {
    // Truncates any existing file at `path` before writing.
    std::ofstream file(path, std::ios::binary);
    file.write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
}

}  // namespace encengine::test
