// HMAC (RFC 2104) over any digest, with the digest's block length as the pad length.
#pragma once

#include <memory>
#include <string>

#include "encengine/foundation/Digest.h"
#include "encengine/foundation/Mac.h"
#include "encengine/foundation/Memoable.h"

namespace encengine {

class HMac : public Mac {
public:
    // The MAC drives the digest alone from here on.
    explicit HMac(DigestPtr digest);
    HMac(const HMac&) = delete;
    HMac& operator=(const HMac&) = delete;
    // Wipes the key pads; the saved digest states wipe themselves.
    ~HMac() override;

    // The pad length for a digest: its getByteLength when it is an ExtendedDigest, else the
    // length known for its name; otherwise InvalidArgumentError "unknown digest passed: " + name.
    static int getByteLength(const Digest& digest);

    std::string getAlgorithmName() const override { return digest->getAlgorithmName() + "/HMAC"; }
    const DigestPtr& getUnderlyingDigest() const noexcept { return digest; }
    // params must be a KeyParameter: null is a NullReferenceError, another class a
    // ClassCastError. A key longer than the block length is hashed first.
    void init(const CipherParametersPtr& params) override;
    int getMacSize() const override { return digestSize; }
    // Before init, update and doFinal raise InvalidStateError: there is no key to MAC with.
    void update(std::int8_t in) override;
    void update(const ByteArray& in, int inOff, int len) override;
    // Writes the tag at out[outOff..]; the MAC is then ready for the next message, same key.
    int doFinal(ByteArray& out, int outOff) override;
    // Drops the input since init or the last doFinal; the key stays.
    void reset() override;

    // XORs the first len bytes of pad with n.
    static void xorPad(ByteArray& pad, int len, std::int8_t n);

    static constexpr std::int8_t IPAD = 0x36;
    static constexpr std::int8_t OPAD = 0x5C;

private:
    void checkKeyed() const;

    DigestPtr digest;
    // digest as a Memoable, or null: the pads' digest states are then hashed again each time.
    Memoable* memoable;
    int digestSize;
    int blockLength;
    // The digest states after the inner and the outer key block, when the digest is Memoable.
    std::unique_ptr<Memoable> ipadState;
    std::unique_ptr<Memoable> opadState;
    // The key block XOR IPAD.
    ByteArray inputPad;
    // The key block XOR OPAD, then room for the inner hash.
    ByteArray outputBuf;
    bool keyed = false;
};

}  // namespace encengine
