#include "system/MD5.h"

#include <nettle/md5.h>
#include <string.h>

namespace platform {

static_assert(MD5::DIGEST_LENGTH == MD5_DIGEST_SIZE);

namespace {

// The context keeps the last partial block of the message: clear it when done.
void wipe(md5_ctx& context) {
    explicit_bzero(&context, sizeof context);
}

}  // namespace

MD5::MD5() : state(std::make_unique<md5_ctx>()) {
    md5_init(state.get());
}

MD5::~MD5() {
    wipe(*state);
}

void MD5::reset() {
    md5_init(state.get());
}

void MD5::update(const void* data, std::size_t size) {
    md5_update(state.get(), size, static_cast<const std::uint8_t*>(data));
}

MD5::Digest MD5::digest() {
    Digest out;
    // Nettle starts the context afresh after the digest.
    md5_digest(state.get(), out.size(), out.data());
    return out;
}

MD5::Digest MD5::digest(const void* data, std::size_t size) {
    md5_ctx context;
    md5_init(&context);
    md5_update(&context, size, static_cast<const std::uint8_t*>(data));
    Digest out;
    md5_digest(&context, out.size(), out.data());
    wipe(context);
    return out;
}

}  // namespace platform
