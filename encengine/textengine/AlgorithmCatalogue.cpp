/*
 * Builds the catalogue on first use from a fixed table of ten specs, turning each into an
 * immutable shared row that is stored both in a list and in a map keyed by code. The
 * function-local static is initialised once even with concurrent callers, and every later call
 * returns the same books. getAlgorithmBean reads the map, while positionToAlgCode maps through a
 * separate fixed list that omits code 3.
 */
#include "encengine/textengine/AlgorithmCatalogue.h"

#include "encengine/foundation/Exceptions.h"

namespace encengine {

const AlgorithmCatalogue::CodeBooks& AlgorithmCatalogue::getAlgorithmsCodeBooks() {
    static const CodeBooks books = [] {
        struct Spec {
            std::int32_t innerCode;
            const char16_t* code;
            std::int32_t keySize, blockSize, tweakSize;
            const char16_t* shortComment;
            const char16_t* comment;
        };
        static const Spec specs[] = {
            {0, u"AES-256", 256, 128, 0, u"AES-256", u"AES (256 bit)"},
            {1, u"RC6-256", 256, 128, 0, u"RC6-256", u"RC6 (256 bit)"},
            {2, u"Serpent-256", 256, 128, 0, u"SERPENT-256", u"Serpent (256 bit)"},
            {3, u"BLOWFISH-256", 256, 64, 0, u"BLOWFISH-256", u"Blowfish (256 bit)"},
            {4, u"TWOFISH-256", 256, 128, 0, u"TWOFISH-256", u"Twofish (256 bit)"},
            {5, u"GOST28147-256", 256, 64, 0, u"GOST-256", u"GOST28147 (256 bit)"},
            {6, u"BLOWFISH-448", 448, 64, 0, u"BLOWFISH-448", u"Blowfish (448 bit)"},
            {7, u"THREEFISH-1024", 1024, 1024, 128, u"THREEFISH-1024", u"Threefish (1024 bit)"},
            {8, u"SHACAL2-512", 512, 256, 0, u"SHACAL2-512", u"SHACAL-2 (512 bit)"},
            {9, u"C4-2048", 2048, 1536, 0, u"C4-2048", u"Tessaly C4 (2048 bit)"},
        };
        CodeBooks b;
        for (const Spec& s : specs) {
            auto made = std::make_shared<AlgorithmBean>();
            AlgorithmBean& row = *made;
            row.code = s.code;
            row.innerCode = s.innerCode;
            row.keySize = s.keySize;
            row.blockSize = s.blockSize;
            row.tweakSize = s.tweakSize;
            row.shortComment = s.shortComment;
            row.comment = s.comment;
            if (s.innerCode == CASCADE_CODE) {
                // Threefish-1024, Serpent and AES in counter mode, then SHACAL-2 in EAX mode;
                // 256 key bytes and 192 nonce bytes in all, each counter piece one block long.
                row.nestedAlgs = IntArray{7, 2, 0, 8};
                // The splits add up to the row's own sizes: 128+32+32+64 = 256 key bytes is the
                // 2048-bit key, and 128+16+16+32 = 192 nonce bytes is the 1536-bit block size.
                row.keySplit = IntArray{128, 32, 32, 64};
                row.nonceSplit = IntArray{128, 16, 16, 32};
            }
            // Converted to a pointer-to-const before sharing, so neither container can hand out a
            // row that could be changed.
            const Row shared = std::move(made);
            b.list.push_back(shared);
            b.byCode.emplace(s.innerCode, shared);
        }
        return b;
    }();
    return books;
}

AlgorithmCatalogue::Row AlgorithmCatalogue::getAlgorithmBean(std::int32_t code) {
    const auto& byCode = getAlgorithmsCodeBooks().byCode;
    const auto it = byCode.find(code);
    return it == byCode.end() ? nullptr : it->second;
}

std::int32_t AlgorithmCatalogue::positionToAlgCode(std::int32_t position) {
    // Nine entries, so position 3 gives 4, position 8 gives 9, and position 9 or any negative
    // position throws.
    static const std::int32_t codes[] = {0, 1, 2, 4, 5, 6, 7, 8, 9};
    if (position < 0 || position >= static_cast<std::int32_t>(std::size(codes))) {
        throw NullReferenceError("no algorithm code at list position " + std::to_string(position));
    }
    return codes[position];
}

}  // namespace encengine
