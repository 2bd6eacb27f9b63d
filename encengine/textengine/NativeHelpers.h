// The password-strength score and weight, and the name of a new steganogram file.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

namespace encengine {

class NativeHelpers final {
public:
    NativeHelpers() = delete;

    // 0 below 8 UTF-16 units, 1 with fewer than 4 distinct units, else a score that rewards
    // upper-case letters, lower-case letters, digits and other characters (ASCII classes) and
    // their variety, and takes off one point per repeated unit.
    static std::int32_t checkPasswordStrength(const std::u16string& password);
    // The score as a weight: 0 for 0, then below 25, 50, 70 and 90 the weights 1 to 4, else 5.
    static std::int32_t checkPasswordStrengthWeight(const std::u16string& password);
    // Successive finds of the regular expression in the text (the dialect of Regex).
    static std::int32_t matches(const std::u16string& text, const std::u16string& regex);
    // Each UTF-16 unit at its first occurrence, in order.
    static std::u16string removeDuplicatesChar(const std::u16string& text);
    // dir/name when free and its name holds ".f5"; else the first free one of
    // dir/base.f5.jpg, dir/base.f5(1).jpg, dir/base.f5(2).jpg, ... where base is the name up
    // to its last ".". A name without "." raises IndexError.
    static std::filesystem::path makeNewFileForSteganogram(const std::u16string& dir,
                                                           const std::u16string& name);
};

}  // namespace encengine
