#!/usr/bin/python3
"""Independent reference values for the session object's tests.

Written from the published descriptions only: Skein 1.3 (Threefish-1024 and UBI), RFC 5869
(HKDF with hmac/hashlib), RFC 7292 appendix B.2 (PKCS #12 key derivation with hashlib.sha1),
RFC 9106 Argon2id through libargon2 (ctypes), EAX through pycryptodomex, LZMA-alone through the
lzma module. Run with /usr/bin/python3; it writes master_keys.vec and envelopes.vec beside
itself and checks its Skein against ../skein/skein-kat.vec first.
"""
import ctypes
import hashlib
import hmac
import lzma
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))
M64 = (1 << 64) - 1

# --- Skein-1024 (Skein 1.3) -----------------------------------------------------------------
R1024 = [[24, 13, 8, 47, 8, 17, 22, 37], [38, 19, 10, 55, 49, 18, 23, 52],
         [33, 4, 51, 13, 34, 41, 59, 17], [5, 20, 48, 41, 47, 28, 16, 25],
         [41, 9, 37, 31, 12, 47, 44, 30], [16, 34, 56, 51, 4, 53, 42, 41],
         [31, 44, 47, 46, 19, 42, 44, 25], [9, 48, 35, 52, 23, 31, 37, 20]]
P1024 = [0, 9, 2, 13, 6, 11, 4, 15, 10, 7, 12, 3, 14, 5, 8, 1]
C240 = 0x1BD11BDAA9FC1A22


def rotl(x, n):
    return ((x << n) | (x >> (64 - n))) & M64


def threefish1024(key, tweak, block):
    nw = 16
    k = list(key) + [C240]
    for w in key:
        k[nw] ^= w
    t = [tweak[0], tweak[1], tweak[0] ^ tweak[1]]

    def subkey(s):
        out = [k[(s + i) % (nw + 1)] for i in range(nw)]
        out[nw - 3] = (out[nw - 3] + t[s % 3]) & M64
        out[nw - 2] = (out[nw - 2] + t[(s + 1) % 3]) & M64
        out[nw - 1] = (out[nw - 1] + s) & M64
        return out

    v = list(block)
    for d in range(80):
        if d % 4 == 0:
            sk = subkey(d // 4)
            v = [(a + b) & M64 for a, b in zip(v, sk)]
        for j in range(nw // 2):
            x0, x1 = v[2 * j], v[2 * j + 1]
            y0 = (x0 + x1) & M64
            v[2 * j], v[2 * j + 1] = y0, rotl(x1, R1024[d % 8][j]) ^ y0
        v = [v[P1024[i]] for i in range(nw)]
    sk = subkey(20)
    return [(a + b) & M64 for a, b in zip(v, sk)]


def ubi(g, msg, type_code):
    block = 128
    n = max(1, (len(msg) + block - 1) // block)
    padded = msg + b"\0" * (n * block - len(msg))
    for i in range(n):
        first, last = i == 0, i == n - 1
        position = min(len(msg), (i + 1) * block)
        t1 = (type_code << 56) | (1 << 62 if first else 0) | (1 << 63 if last else 0)
        words = list(struct.unpack("<16Q", padded[i * block:(i + 1) * block]))
        out = threefish1024(g, [position & M64, t1], words)
        g = [a ^ b for a, b in zip(out, words)]
    return g


def skein1024(msg, out_bits):
    config = struct.pack("<IHHQ", 0x33414853, 1, 0, out_bits) + b"\0" * 16
    g = ubi([0] * 16, config, 4)
    g = ubi(g, msg, 48)
    out = b""
    counter = 0
    while len(out) * 8 < out_bits:
        out += struct.pack("<16Q", *ubi(g, struct.pack("<Q", counter), 63))
        counter += 1
    return out[:(out_bits + 7) // 8]


def check_skein():
    record = {}
    for line in open(os.path.join(HERE, "..", "skein", "skein-kat.vec")) :
        line = line.strip()
        if not line:
            if record.get("state") == "1024":
                msg = bytes((0xFF - i) & 0xFF for i in range(int(record["length"])))
                assert skein1024(msg, int(record["output"])).hex() == record["digest"], record
            record = {}
        elif not line.startswith("#"):
            name, value = (p.strip() for p in line.split("=", 1))
            record[name] = value


# --- HKDF, PKCS #12, Argon2id -----------------------------------------------------------------
def hkdf(hash_name, ikm, salt, info, length):
    digest = getattr(hashlib, hash_name)
    prk = hmac.new(salt, ikm, digest).digest()
    out, t, n = b"", b"", 1
    while len(out) < length:
        t = hmac.new(prk, t + info + bytes([n]), digest).digest()
        out += t
        n += 1
    return out[:length]


def pkcs12_sha1(password_bytes, salt, iterations, id_byte, n):
    u, v = 20, 64
    d = bytes([id_byte]) * v

    def stretch(x):
        return (x * ((v * ((len(x) + v - 1) // v)) // len(x) + 1))[:v * ((len(x) + v - 1) // v)] if x else b""

    i = bytearray(stretch(salt) + stretch(password_bytes))
    out = b""
    while len(out) < n:
        a = hashlib.sha1(d + bytes(i)).digest()
        for _ in range(iterations - 1):
            a = hashlib.sha1(a).digest()
        out += a
        b = (a * (v // u + 1))[:v]
        bn = int.from_bytes(b, "big") + 1
        for j in range(0, len(i), v):
            x = (int.from_bytes(i[j:j + v], "big") + bn) % (1 << (8 * v))
            i[j:j + v] = x.to_bytes(v, "big")
    return out[:n]


def pkcs12_password(text):
    return b"".join(struct.pack(">H", ord(c)) for c in text) + b"\0\0" if text else b""


argon2 = ctypes.CDLL("libargon2.so.1")
argon2.argon2id_hash_raw.argtypes = [ctypes.c_uint32, ctypes.c_uint32, ctypes.c_uint32,
                                     ctypes.c_char_p, ctypes.c_size_t, ctypes.c_char_p,
                                     ctypes.c_size_t, ctypes.c_char_p, ctypes.c_size_t]


def argon2id(password, salt, t=3, m=30720, p=4, length=256):
    out = ctypes.create_string_buffer(length)
    rc = argon2.argon2id_hash_raw(t, m, p, password, len(password), salt, len(salt), out, length)
    assert rc == 0, rc
    return out.raw


# --- the session's derivations ----------------------------------------------------------------
def convert(password):
    """Characters outside 32..126 become decimal code points (the low surrogate of a pair again
    on its own, as the engine walks UTF-16 units)."""
    units = password.encode("utf-16-le")
    units = [struct.unpack("<H", units[i:i + 2])[0] for i in range(0, len(units), 2)]
    out = []
    for i, u in enumerate(units):
        cp = u
        if 0xD800 <= u <= 0xDBFF and i + 1 < len(units) and 0xDC00 <= units[i + 1] <= 0xDFFF:
            cp = 0x10000 + ((u - 0xD800) << 10) + (units[i + 1] - 0xDC00)
        out.append(chr(u) if 32 <= cp <= 126 else str(cp))
    return "".join(out)


def master_keys(password):
    conv = convert(password.strip("".join(chr(c) for c in range(33)))).encode()
    l0 = skein1024(conv, 1024)
    b = hashlib.sha3_512(conv).digest()
    v3 = hkdf("sha3_512", conv, b"poolBirchyTE", b"memoryInfoTE", 256)
    return {"l0PWHash": l0, "l0PWHashB": b, "l0PWHashV3": v3,
            "integrity": hashlib.blake2b(v3 + b, digest_size=64).digest(),
            "keyHash": hashlib.sha3_256(l0).hexdigest().upper()}


def vault(password, code_points):
    w = password.strip("".join(chr(c) for c in range(33)))
    if code_points:
        w = convert(w)
    p = w.encode("utf-8")
    h512 = hashlib.sha512(p).digest()
    sk = skein1024(p, 1024)
    salt1 = hashlib.sha256(h512[:8]).digest()
    salt2source = hashlib.sha256(h512[8:16]).digest()
    k1 = pkcs12_sha1(pkcs12_password(w), salt1, 600, 1, 32)
    t = bytes(a ^ b for a, b in zip(sk, skein1024(k1, 1024)))
    k2 = pkcs12_sha1(pkcs12_password(hashlib.md5(salt2source).hexdigest()),
                     hashlib.md5(salt1).hexdigest().encode(), 100, 1, 32)
    z = bytes(a ^ b for a, b in zip(k2[:16], k2[16:]))
    return {"KS256": k1, "KS128": bytes(a ^ b for a, b in zip(k1[:16], k1[16:])),
            "KS448": k1 + h512[40:64], "KS512": skein1024(t, 512), "KS1024": t,
            "IS128": z, "IS64": bytes(a ^ b for a, b in zip(z[:8], z[8:])),
            "IS256": skein1024(z, 256), "IS512": skein1024(z, 512), "IS1024": skein1024(z, 1024)}


def envelope(password, code, text, salt, compress):
    """A version-3 envelope made without the engine: AES-256 (code 0) or Blowfish-256 (code 3)."""
    from Cryptodome.Cipher import AES, Blowfish
    keys = master_keys(password)
    block = {0: 16, 3: 8}[code]
    out = argon2id(keys["l0PWHashV3"], salt)
    key = hkdf("sha3_512", out, b"cipHoldTag", b"encKeyInfo", 32)
    nonce = hkdf("sha3_512", out, b"ivPathRow", b"nonceInfo", block)
    payload = text.encode("utf-8")
    if compress:
        # LZMA-alone with a 1 MiB dictionary; the lzma module writes the unknown length -1 and an
        # end marker, which the engine reads as well.
        payload = lzma.compress(payload, format=lzma.FORMAT_ALONE,
                                filters=[{"id": lzma.FILTER_LZMA1, "dict_size": 1 << 20}])
    header = bytes([(0x80 if compress else 0) | 0x30 | code])
    module = {0: AES, 3: Blowfish}[code]
    cipher = module.new(key, module.MODE_EAX, nonce=nonce, mac_len=block)
    cipher.update(salt + header)
    body, tag = cipher.encrypt_and_digest(payload)
    return salt + body + tag + header


def main():
    check_skein()
    lines = ["# Master keys of purpose 2 and the key hash, computed by tests/data/textengine/reference.py",
             "# (Skein-1024 written from Skein 1.3 and checked against ../skein/skein-kat.vec; HKDF over",
             "# SHA3-512 with python3's hmac and hashlib; BLAKE2b-512 and SHA3-256 from hashlib).",
             "# password is the UTF-8 text in hex."]
    for pw in ["", "abc", "correct horse battery staple", "p\u00e4ssword \u20ac \U0001F600", " \tabc\n"]:
        keys = master_keys(pw)
        lines += ["", "password = " + pw.encode("utf-8", "surrogatepass").hex()]
        lines += ["%s = %s" % (name, keys[name] if name == "keyHash" else keys[name].hex())
                  for name in ["l0PWHash", "l0PWHashB", "l0PWHashV3", "integrity", "keyHash"]]
    open(os.path.join(HERE, "master_keys.vec"), "w").write("\n".join(lines) + "\n")

    lines = ["# The key vault of the oldest format, computed by tests/data/textengine/reference.py",
             "# (PKCS #12 over SHA-1 from RFC 7292 B.2 with hashlib, Skein-1024 as in master_keys.vec).",
             "# password is the UTF-8 text in hex; codePoints is the conversion flag."]
    for pw, flag in [("", False), ("abc", False), ("p\u00e4ssword", False), ("p\u00e4ssword", True)]:
        entries = vault(pw, flag)
        lines += ["", "password = " + pw.encode().hex(), "codePoints = %d" % flag]
        lines += ["%s = %s" % (name, value.hex()) for name, value in entries.items()]
    open(os.path.join(HERE, "vault.vec"), "w").write("\n".join(lines) + "\n")

    lines = ["# Version-3 envelopes made without the engine by tests/data/textengine/reference.py:",
             "# Argon2id (t 3, m 30720 KiB, 4 lanes) through libargon2 over the HKDF master key, HKDF",
             "# over SHA3-512 for key and nonce, EAX from pycryptodomex, LZMA-alone from python3's lzma.",
             "# password and text are UTF-8 in hex."]
    cases = [("abc", 0, "Hello, envelope.", bytes(range(16)), False),
             ("abc", 0, "", bytes(range(100, 116)), False),
             ("p\u00e4ssword", 0, "compressed " * 40, bytes(range(200, 216)), True),
             ("p\u00e4ssword", 3, "Blowfish \u00e9t\u00e9 \U0001F600", bytes(range(8)), False)]
    for pw, code, text, salt, compress in cases:
        env = envelope(pw, code, text, salt, compress)
        lines += ["", "password = " + pw.encode().hex(), "text = " + text.encode().hex(),
                  "envelope = " + env.hex()]
    open(os.path.join(HERE, "envelopes.vec"), "w").write("\n".join(lines) + "\n")

    lines = ["# scrypt (N 2048, r 8, p 5) of python3's hashlib, computed by tests/data/textengine/reference.py:",
             "# over the Skein password hash of the password (as in master_keys.vec) when secret is absent,",
             "# else over the secret bytes; the first keyLength bytes are the key, the rest the nonce."]
    for pw, secret, salt, key_length, nonce_length in [
            ("abc", None, bytes(range(16)), 32, 16), ("abc", b"width and height", b"640480", 64, 0),
            ("p\u00e4ssword", None, bytes(range(8)), 56, 8)]:
        source = secret if secret is not None else master_keys(pw)["l0PWHash"]
        out = hashlib.scrypt(source, salt=salt, n=2048, r=8, p=5, maxmem=64 << 20,
                             dklen=key_length + nonce_length)
        lines += ["", "password = " + pw.encode().hex()]
        if secret is not None:
            lines += ["secret = " + secret.hex()]
        lines += ["salt = " + salt.hex(), "key = " + out[:key_length].hex(),
                  "nonce = " + out[key_length:].hex()]
    open(os.path.join(HERE, "scrypt.vec"), "w").write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
