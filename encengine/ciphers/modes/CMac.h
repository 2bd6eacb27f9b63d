// CMAC (NIST SP 800-38B; OMAC1) over CBC with a zero IV, for engines with 64- to 2048-bit blocks:
// subkeys K1 = 2L and K2 = 4L with L = E(0), doubled in GF(2^n) by the block size's polynomial.
#pragma once

#include <memory>

#include "encengine/ciphers/modes/CBCBlockCipher.h"
#include "encengine/foundation/Mac.h"

namespace encengine {

class CMac final : public Mac {
public:
    // A MAC of the full block size.
    explicit CMac(BlockCipherPtr cipher);
    CMac(BlockCipherPtr cipher, int macSizeInBits);
    ~CMac() override;

    std::string getAlgorithmName() const override { return cipher->getAlgorithmName(); }
    int getMacSize() const override { return macSize; }
    // params: a KeyParameter, or null to keep the engine's key; computes the subkeys.
    void init(const CipherParametersPtr& params) override;
    void update(std::int8_t in) override;
    void update(const ByteArray& in, int inOff, int len) override;
    int doFinal(ByteArray& out, int outOff) override;
    // Empties the buffer and restarts the chain; key and subkeys stay.
    void reset() override;

private:
    friend class EAXBlockCipher;  // feeds the chain from its fused counter-mode path

    ByteArray poly;
    ByteArray ZEROES;
    ByteArray buf;
    int bufOff = 0;
    // The chain: its value, the output of the last block processed, is the CBC cipher's.
    const std::unique_ptr<CBCBlockCipher> cipher;
    int macSize;
    ByteArray L;  // E(0), kept for updateZeroBlockFirst
    ByteArray Lu;
    ByteArray Lu2;
    bool keyed = false;

    static int shiftLeft(const ByteArray& block, ByteArray& output);
    // ret = 2 * in in GF(2^n); ret may be in.
    void doubleLu(const ByteArray& in, ByteArray& ret) const;
    static ByteArray lookupPoly(int blockSizeLength);
    static void validate(const CipherParametersPtr& params);
    void checkKeyed() const;
    // For EAX, whose first OMAC begins with the zero block: update with a zero block right after
    // init or reset, when more input follows before doFinal (the zero block is then not last).
    void updateZeroBlockFirst();
};

}  // namespace encengine
