// The session object's part for the two older formats: the key vault of the oldest format,
// built with every session, and the readers of the version-2 envelope and of the oldest
// printable form.
#include <memory>

#include "encengine/foundation/KeyParameter.h"
#include "encengine/foundation/PKCS12ParametersGenerator.h"
#include "encengine/foundation/SHA1Digest.h"
#include "encengine/foundation/Strings.h"
#include "encengine/textengine/Encryptor.h"
#include "encengine/textengine/Helpers.h"
#include "encengine/textengine/TextRules.h"

namespace encengine {

namespace {

// The first 32 bytes of the PKCS #12 (SHA-1) key material for a password and salt.
ByteArray pkcs12Key(const std::u16string& password, const ByteArray& salt, int iterations) {
    PKCS12ParametersGenerator generator(std::make_shared<SHA1Digest>());
    generator.init(std::make_shared<ByteArray>(PBEParametersGenerator::PKCS12PasswordToBytes(password)),
                   std::make_shared<ByteArray>(salt), iterations);
    const auto key = std::dynamic_pointer_cast<KeyParameter>(generator.generateDerivedParameters(256));
    return key->getKey();
}

// The first half of the array XOR its second half.
ByteArray foldHalves(const ByteArray& a) {
    const int half = static_cast<int>(a.size() / 2);
    return Helpers::xorit(Helpers::getSubarray(a, 0, half), Helpers::getSubarray(a, half, half));
}


}  // namespace

void Encryptor::generatePBKeys1024Max(const std::u16string& password, bool codePointFlag) {
    std::u16string w = text::trim(password);
    if (codePointFlag) w = convertToCodePoints(w);
    ByteArray p = Strings::toUTF8ByteArray(w);
    ByteArray h512 = getSHA512Hash(p);
    ByteArray sk = getSkeinHash(p, 1024);
    const ByteArray salt1 = getSHA256Hash(Helpers::getSubarray(h512, 0, 8));
    const ByteArray salt2source = getSHA256Hash(Helpers::getSubarray(h512, 8, 8));

    ByteArray k1 = pkcs12Key(w, salt1, 600);
    ByteArray t = Helpers::xorit(sk, getSkeinHash(k1, 1024));
    // The second derivation's password and salt are the lower-case hexadecimal MD5 texts.
    ByteArray k2 = pkcs12Key(getMD5Hash(salt2source), Strings::toByteArray(getMD5Hash(salt1)), 100);
    const ByteArray z = foldHalves(k2);

    std::map<std::u16string, ByteArray> vault;
    vault[u"KS256"] = k1;
    vault[u"KS128"] = foldHalves(k1);
    vault[u"KS448"] = Helpers::concat(k1, Helpers::getSubarray(h512, 40, 24));
    vault[u"KS512"] = getSkeinHash(t, 512);
    vault[u"KS1024"] = t;
    vault[u"IS128"] = z;
    vault[u"IS64"] = foldHalves(z);
    vault[u"IS256"] = getSkeinHash(z, 256);
    vault[u"IS512"] = getSkeinHash(z, 512);
    vault[u"IS1024"] = getSkeinHash(z, 1024);
    for (ByteArray* secret : {&p, &h512, &sk, &k1, &t, &k2}) secureWipe(*secret);
    secureWipe(w);

    std::lock_guard<std::recursive_mutex> guard(instanceLock);
    wipeVault();
    keysVault = std::move(vault);
}

// The readers of the two older formats are built separately; until they are, an envelope of
// version 2 and a text of the oldest form are refused.

std::u16string Encryptor::decryptStringFromBytesVer2(const ByteArray& bytes, std::int8_t header) {
    (void)bytes;
    (void)header;
    throw UnsupportedOperationError("version 2 envelopes are not readable yet");
}

std::u16string Encryptor::decryptStringVer1(const std::u16string& text) {
    (void)text;
    throw UnsupportedOperationError("texts of the oldest format are not readable yet");
}

}  // namespace encengine
