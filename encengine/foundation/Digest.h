#pragma once

#include <memory>

#include "encengine/foundation/Types.h"

namespace encengine {

// A message digest; ready when constructed, and as freshly constructed after doFinal.
class Digest {
public:
    virtual ~Digest() = default;
    virtual std::string getAlgorithmName() const = 0;
    // Output length in bytes.
    virtual int getDigestSize() const = 0;
    virtual void update(std::int8_t in) = 0;
    virtual void update(const ByteArray& in, int inOff, int len) = 0;
    // Writes getDigestSize bytes at outOff and resets; returns the bytes written.
    virtual int doFinal(ByteArray& out, int outOff) = 0;
    virtual void reset() = 0;
};

// A digest shared between its user (a MAC, a generator) and whoever made it.
using DigestPtr = std::shared_ptr<Digest>;

// A digest with an internal block (rate) length, which HMAC uses as its pad length.
class ExtendedDigest : public Digest {
public:
    virtual int getByteLength() const = 0;
};

// A digest whose running state can be written out and read back by its own constructor.
class EncodableDigest {
public:
    virtual ~EncodableDigest() = default;
    virtual ByteArray getEncodedState() const = 0;
};

}  // namespace encengine
