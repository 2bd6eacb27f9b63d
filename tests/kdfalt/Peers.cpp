/*
 * Runs libargon2 and libscrypt on copies of the test's inputs and returns their output. An error
 * code fails the current test through EXPECT_EQ, but the output array is still returned, so a
 * caller's comparison then reports as well.
 */
#include "tests/kdfalt/Peers.h"

#include <gtest/gtest.h>

#include <argon2.h>
#include <libscrypt.h>

namespace encengine::test {

namespace {

// Views the signed ByteArray storage as the unsigned bytes the C interfaces take.
std::uint8_t* bytes(ByteArray& a) {
    return reinterpret_cast<std::uint8_t*>(a.data());
}

}  // namespace

ByteArray libargon2(const Argon2Call& call) {
    ByteArray out(static_cast<std::size_t>(call.outputLength));
    // Local copies are made because argon2_context takes writable pointers while call is const.
    ByteArray password = call.password;
    ByteArray salt = call.salt;
    ByteArray secret = call.secret.value_or(ByteArray());
    ByteArray additional = call.additional.value_or(ByteArray());
    argon2_context context{};
    context.out = bytes(out);
    context.outlen = static_cast<std::uint32_t>(out.size());
    context.pwd = bytes(password);
    context.pwdlen = static_cast<std::uint32_t>(password.size());
    context.salt = bytes(salt);
    context.saltlen = static_cast<std::uint32_t>(salt.size());
    // An unset secret or associated data goes in as a null pointer with length 0; a set but empty
    // one passes its own data pointer with length 0.
    context.secret = call.secret ? bytes(secret) : nullptr;
    context.secretlen = static_cast<std::uint32_t>(secret.size());
    context.ad = call.additional ? bytes(additional) : nullptr;
    context.adlen = static_cast<std::uint32_t>(additional.size());
    context.t_cost = static_cast<std::uint32_t>(call.iterations);
    context.m_cost = static_cast<std::uint32_t>(call.memoryKiB);
    context.lanes = static_cast<std::uint32_t>(call.lanes);
    // The library runs as many threads as there are lanes.
    context.threads = static_cast<std::uint32_t>(call.lanes);
    context.version = static_cast<std::uint32_t>(call.version);
    context.flags = ARGON2_DEFAULT_FLAGS;
    // The type number is cast straight to argon2_type, so 0, 1 and 2 must follow its order:
    // Argon2_d, Argon2_i, Argon2_id.
    const int rc = argon2_ctx(&context, static_cast<argon2_type>(call.type));
    EXPECT_EQ(rc, ARGON2_OK) << argon2_error_message(rc);
    return out;
}

ByteArray libscrypt(const ByteArray& password, const ByteArray& salt, std::uint64_t N,
                    std::uint32_t r, std::uint32_t p, std::size_t dkLen) {
    ByteArray out(dkLen);
    // libscrypt takes const input pointers, so the inputs are passed in place without the copies
    // libargon2 needs.
    const int rc =
        libscrypt_scrypt(reinterpret_cast<const std::uint8_t*>(password.data()), password.size(),
                         reinterpret_cast<const std::uint8_t*>(salt.data()), salt.size(), N, r, p,
                         bytes(out), out.size());
    EXPECT_EQ(rc, 0);
    return out;
}

}  // namespace encengine::test
