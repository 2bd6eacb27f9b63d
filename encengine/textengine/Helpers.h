// Byte, text, file and directory helpers of the text engine: cyclic XOR, joining and cutting
// arrays, upper-case hex, spacing of encrypted text, human-readable file sizes and dates, and
// the small file utilities of a file browser.
//
// Files are std::filesystem::path values; texts convert to and from them as UTF-8. The file
// separator is "/".
#pragma once

#include <cstdint>
#include <filesystem>
#include <iterator>
#include <locale>
#include <optional>
#include <string>
#include <vector>

#include "encengine/foundation/Platform.h"
#include "encengine/foundation/Strings.h"
#include "encengine/foundation/Types.h"

namespace encengine {

class Helpers {
public:
    // Accepts the names that end in "." followed by its extension.
    class OnlyExt final : public platform::FilenameFilter {
    public:
        explicit OnlyExt(const std::u16string& ext) : ext(u"." + ext) {}
        bool accept(const std::filesystem::path& dir, const std::u16string& name) const override;

    private:
        std::u16string ext;
    };

    // --- bytes ---------------------------------------------------------------------------------

    // data XOR key, the key repeated from its start; an empty key is an InvalidArgumentError.
    static ByteArray xorit(const ByteArray& data, const ByteArray& key);
    // The arrays one after another; a total beyond 2^31 - 1 bytes is a NegativeArraySizeError.
    static ByteArray concat(const std::vector<ByteArray>& arrays);
    template <typename... More>
    static ByteArray concat(const ByteArray& first, const More&... more) {
        const ByteArray* const arrays[] = {&first, &more...};
        return concatOf(arrays, std::size(arrays));
    }
    // length bytes from offset: NegativeArraySizeError for a negative length, IndexError for a
    // range outside the array.
    static ByteArray getSubarray(const ByteArray& array, int offset, int length);
    // Two of "0123456789ABCDEF" per byte.
    static std::u16string byteArrayToHexString(const ByteArray& data);
    // Two hex digits (either case) per byte: DataFormatError for a character that is no hex
    // digit, IndexError for an odd length.
    static ByteArray hexStringToByteArray(const std::u16string& text);

    // --- texts ---------------------------------------------------------------------------------

    // insert between consecutive pieces of period UTF-16 units; text itself when period <= 0.
    static std::u16string insertTextPeriodically(const std::u16string& text,
                                                 const std::u16string& insert, int period);
    // "n B" below 1024, else two decimals in the global locale's number format and " kB" up to
    // " EB".
    static std::u16string getFormatedFileSize(std::int64_t size);
    static std::u16string getFormatedFileSize(std::int64_t size, const std::locale& locale);
    // The name without "." + ext when it ends so.
    static std::u16string removeExt(const std::u16string& name, const std::u16string& ext);
    // Replaces the last "." of every line (the dots followed by no later dot on their line).
    static std::u16string replaceLastDot(const std::u16string& text,
                                         const std::u16string& replacement);
    static std::u16string replaceLast(const std::u16string& text, const std::u16string& target,
                                      const std::u16string& replacement);
    // Successive finds of the regular expression (see Regex for the dialect).
    static int regexGetCountOf(const std::u16string& text, const std::u16string& regex);
    static int regexGetCountOf(const ByteArray& utf8, const std::u16string& regex);
    // The time in milliseconds since 1970 in the local time zone, by a date pattern of the
    // letters G y M d E a H k K h m s S D z Z X with '...' quoting; "dd/MM/yyyy HH:mm" when
    // the pattern is absent. Names of months, days and AM/PM come from the global locale.
    static std::u16string getFormatedDateCustom(std::int64_t millis, const std::u16string* pattern);
    // The locale's date and time-of-day forms; the global locale when absent.
    static std::u16string getFormatedDate(std::int64_t millis, const std::locale* locale);
    static std::vector<std::u16string> listToStringArray(const StringList& list);

    // --- paths and files -----------------------------------------------------------------------

    static const std::u16string& fileSeparator();
    static std::filesystem::path toPath(const std::u16string& text);
    static std::u16string toText(const std::filesystem::path& path);

    // Absent for an absent file; the name after its last "." (the whole name without one).
    static std::optional<std::u16string> getFileExt(const std::filesystem::path* file);
    // The path split at the separator (trailing empty pieces dropped): the second piece when
    // the first is empty, else the first; IndexError when no piece is left ("/").
    static std::u16string getFirstDirFromFilepath(const std::u16string& path);
    // The path as it is when it holds exactly one separator, else the separator and the first
    // directory.
    static std::u16string getFirstDirFromFilepathWithLFS(const std::u16string& path);
    static std::u16string convertToUnixFileSeparator(const std::u16string& path);
    static std::u16string convertToCurrentFileSeparator(const std::u16string& path);
    static std::vector<std::u16string> fileListToNameStringArray(
        const std::vector<std::filesystem::path>& list);
    static OnlyExt getOnlyExtFilenameFilter(const std::u16string& ext) { return OnlyExt(ext); }
    OnlyExt getOnlyExtFF(const std::u16string& ext) const { return OnlyExt(ext); }

    // The bytes of all files below dir; -1 when dir or a directory below it cannot be listed.
    // Links to directories are not followed.
    static std::int64_t getDirectorySize(const std::filesystem::path& dir);
    // The same; a directory that cannot be listed raises InterruptedError "DirectorySize:
    // FileList is NULL", and so does a request to stop the calling thread ("DirectorySize:
    // Thread Interrupted"), checked after each entry.
    static std::int64_t getDirectorySizeWithInterruptionCheck(const std::filesystem::path& dir);
    // False for an absent path or a plain file, true when nothing is there; a directory is
    // emptied (links are removed, never followed) and removed, false at the first failure.
    static bool deleteDirectory(const std::filesystem::path* dir);

    // Writes the text as UTF-8, replacing the file; IOError when it cannot be written.
    static void saveStringToFile(const std::filesystem::path& file, const std::u16string& text);
    // Every line of the UTF-8 file trimmed of characters up to U+0020 and ended by "\n";
    // IOError when the file cannot be read or ends inside a UTF-8 sequence.
    static std::u16string loadStringFromFile(const std::filesystem::path& file);

    // Heap bytes in use by this process, in MiB.
    static std::int64_t getUsedMemInMB();
    // The most memory the process may use (its address-space limit, else the physical
    // memory), in MiB.
    static std::int64_t getMaxHeapSizeInMB();

private:
    static ByteArray concatOf(const ByteArray* const* arrays, std::size_t count);
};

}  // namespace encengine
