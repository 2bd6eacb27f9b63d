/*
 * Builds a BLAKE2b parameter block from a test-vector record by applying only the fields the
 * record names, and builds the deterministic message bytes that those records hash.
 */
#include "tests/common/Blake2bRecords.h"

namespace encengine::test {

Blake2bParameterBlock::Ptr blake2bParamOf(const VectorRecord& r) {
    auto param = std::make_shared<Blake2bParameterBlock>();
    if (r.has("digest")) param->setDigestLength(static_cast<int>(r.number("digest")));
    if (r.has("key")) param->setKey(r.bytes("key"));
    if (r.has("salt")) param->setSalt(r.bytes("salt"));
    if (r.has("person")) param->setPersonal(r.bytes("person"));
    if (r.has("fanout")) param->setFanout(static_cast<int>(r.number("fanout")));
    if (r.has("depth")) param->setDepth(static_cast<int>(r.number("depth")));
    if (r.has("leaf")) param->setLeafLength(static_cast<int>(r.number("leaf")));
    // Unlike the other numeric fields, nodeoffset is not narrowed to int here.
    if (r.has("nodeoffset")) param->setNodeOffset(r.number("nodeoffset"));
    if (r.has("nodedepth")) param->setNodeDepth(static_cast<int>(r.number("nodedepth")));
    if (r.has("inner")) param->setInnerLength(static_cast<int>(r.number("inner")));
    return param;
}

ByteArray blake2bMessage(std::size_t n) {
    ByteArray m(n);
    for (std::size_t i = 0; i < n; ++i)
        m[i] = static_cast<std::int8_t>((i * 7 + 3) & 0xFF);
    return m;
}

}  // namespace encengine::test
