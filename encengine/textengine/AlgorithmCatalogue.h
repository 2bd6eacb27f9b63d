// The ten-row algorithm catalogue, looked up by the algorithm code that envelope headers and
// the settings carry. These are the session object's static catalogue operations
// (Encryptor::getAlgorithmsCodeBooks, algorithmsCodeBook, getAlgorithmBean, positionToAlgCode),
// which it forwards here.
//
// The rows are immutable and built once; every call hands out the same shared rows, which is
// as good as fresh ones since nobody can change them.
#pragma once

#include <map>
#include <memory>
#include <vector>

#include "encengine/textengine/AlgorithmBean.h"

namespace encengine {

class AlgorithmCatalogue final {
public:
    AlgorithmCatalogue() = delete;

    using Row = std::shared_ptr<const AlgorithmBean>;
    // The same rows twice: in code order 0..9, and by code.
    struct CodeBooks {
        std::vector<Row> list;
        std::map<std::int32_t, Row> byCode;
    };

    // 9: "C4-2048", the cascade of Threefish-1024, Serpent and AES in counter mode and
    // SHACAL-2 in EAX mode.
    static constexpr std::int32_t CASCADE_CODE = 9;

    static const CodeBooks& getAlgorithmsCodeBooks();
    static const std::vector<Row>& algorithmsCodeBook() { return getAlgorithmsCodeBooks().list; }
    // Null for a code that is not in the catalogue.
    static Row getAlgorithmBean(std::int32_t code);
    // A position in a list that leaves out code 3 (0→0, 1→1, 2→2, 3→4, ..., 8→9); any other
    // position is a NullReferenceError.
    static std::int32_t positionToAlgCode(std::int32_t position);
};

}  // namespace encengine
