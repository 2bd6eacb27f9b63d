#!/usr/bin/python3
"""Encrypted texts of the two older formats, and steganogram keys, made without the engine.

Written from the formats' descriptions: the version-2 envelope (scrypt N 2048, r 8, p 5 over the
Skein-1024 password hash; EAX without associated data from pycryptodome; zlib's Deflate), the
oldest printable form (CBC with ISO 10126-2 padding under the key vault; zlib; an 8-byte prefix
carrying two bytes of an MD5-based checksum; URL-safe base-64 with "." padding, "-" written as
"!", and a closing letter naming the algorithm), and the F5 key of a steganogram (scrypt over
the SHA3-512 password hash, salted with the decimal width and height). Skein-1024, the key
vault and the master hashes come from reference.py beside this file, whose Skein is checked
against ../skein/skein-kat.vec first. Run with /usr/bin/python3; it writes older_formats.vec
and steganogram_keys.vec beside itself.
"""
import base64
import hashlib
import os
import zlib

from Cryptodome.Cipher import AES, Blowfish

import reference

HERE = os.path.dirname(os.path.abspath(__file__))
ALPHABET = "tcabnqmjsldriovwupkhxyezfgTCABNQMJSLDRIOVWUPKHXYEZFG"
# code: (cipher module, key bits, block bits)
ROWS = {0: (AES, 256, 128), 3: (Blowfish, 256, 64), 6: (Blowfish, 448, 64)}


def filler(label, n):
    """Deterministic stand-in for the random bytes of the padding."""
    out = b""
    counter = 0
    while len(out) < n:
        out += hashlib.sha256(label + counter.to_bytes(4, "big")).digest()
        counter += 1
    return out[:n]


def scrypt(secret, salt, length):
    return hashlib.scrypt(secret, salt=salt, n=2048, r=8, p=5, maxmem=64 << 20, dklen=length)


# --- version 2 --------------------------------------------------------------------------------
def version2(password, code, text, compress):
    module, key_bits, block_bits = ROWS[code]
    salt_length = min(block_bits, 256) // 8
    salt = filler(b"salt" + text.encode(), salt_length)
    derived = scrypt(reference.master_keys(password)["l0PWHash"], salt, key_bits // 8 + salt_length)
    key, nonce = derived[:key_bits // 8], derived[key_bits // 8:]
    payload = text.encode("utf-8")
    if compress:
        payload = zlib.compress(payload, 9)
    header = (0x80 if compress else 0) | 0x20 | code
    cipher = module.new(key, module.MODE_EAX, nonce=nonce, mac_len=block_bits // 8)
    body, tag = cipher.encrypt_and_digest(payload)
    return salt + body + tag + bytes([header])


# --- version 1 --------------------------------------------------------------------------------
def short_hash(data):
    digest = hashlib.md5(data).digest()
    out = bytearray(4)
    for i in range(0, 16, 4):
        for j in range(4):
            out[j] ^= digest[i + j]
    return bytes(out)


def iso10126(data, block):
    pad = block - len(data) % block
    return data + filler(b"pad" + data, pad - 1) + bytes([pad])


def version1(password, code_points, code, text, compress, first_byte=0, damage_checksum=False):
    module, key_bits, block_bits = ROWS[code]
    vault = reference.vault(password, code_points)
    key, iv = vault["KS%d" % key_bits], vault["IS%d" % block_bits]
    data = text.encode("utf-8")
    h = short_hash(data)
    check1 = h[0] ^ (1 if damage_checksum else 0)
    prefix = bytes([first_byte, check1, 0x5A, h[2], 1, 2, 3, 4])
    plain = prefix + data
    if compress:
        plain = zlib.compress(plain, 9)
    cipher = module.new(key, module.MODE_CBC, iv=iv)
    encrypted = cipher.encrypt(iso10126(plain, block_bits // 8))
    printed = base64.urlsafe_b64encode(encrypted).decode().replace("=", ".").replace("-", "!")
    return printed + ALPHABET[code + (25 if compress else 0)]


def version1_with_bang(password, code, text):
    """A text whose base-64 form holds "-" (printed as "!"): the unchecked first byte varies."""
    for first in range(256):
        printed = version1(password, True, code, text, False, first_byte=first)
        if "!" in printed:
            return printed
    raise AssertionError("no variant with '-'")


def main():
    reference.check_skein()
    lines = ["# Encrypted texts of the older formats made without the engine by",
             "# tests/data/textengine/older_formats.py: version-2 envelopes (scrypt of python3's hashlib",
             "# over the Skein-1024 password hash of reference.py, EAX from pycryptodome without associated",
             "# data, zlib) and texts of the oldest printable form (key vault of reference.py, CBC from",
             "# pycryptodome with ISO 10126-2 padding, zlib, MD5 checksum from hashlib).",
             "# password and text are UTF-8 in hex; envelope is the version-2 byte form; printed the",
             "# oldest form as ASCII; codePoints the session's conversion flag for the vault; code the",
             "# algorithm its closing letter names."]
    v2 = [("abc", 0, "Hello, version 2.", False),
          ("abc", 0, "", False),
          ("abc", 0, "Deflated text, deflated text, deflated text. " * 8, True),
          ("p\u00e4ssword", 3, "Blowfish \u00e9t\u00e9 \U0001F600", False),
          ("p\u00e4ssword", 6, "Blowfish-448 " * 20 + "\u20ac", True)]
    for password, code, text, compress in v2:
        lines += ["", "format = 2", "password = " + password.encode().hex(), "text = " + text.encode().hex(),
                  "envelope = " + version2(password, code, text, compress).hex()]
    v1 = [("abc", True, 0, "Hello, oldest form.", False),
          ("abc", True, 0, "Inflated after CBC, inflated after CBC. " * 6, True),
          ("abc", True, 0, "", False),
          ("p\u00e4ssword", True, 3, "Blowfish CBC \u00e9t\u00e9", False),
          ("p\u00e4ssword", False, 3, "Blowfish CBC without the conversion", False),
          ("p\u00e4ssword", True, 6, "Blowfish-448 CBC " * 10 + "\U0001F600", True)]
    for password, code_points, code, text, compress in v1:
        lines += ["", "format = 1", "password = " + password.encode().hex(), "codePoints = %d" % code_points,
                  "code = %d" % code, "text = " + text.encode().hex(),
                  "printed = " + version1(password, code_points, code, text, compress)]
    lines += ["", "# A base-64 form holding \"-\", written as \"!\".", "format = 1",
              "password = " + "abc".encode().hex(), "codePoints = 1", "code = 0", "text = " + "bang".encode().hex(),
              "printed = " + version1_with_bang("abc", 0, "bang")]
    lines += ["", "# The second prefix byte does not match the checksum.", "format = 1",
              "password = " + "abc".encode().hex(), "codePoints = 1", "text = " + "checked".encode().hex(),
              "printed = " + version1("abc", True, 0, "checked", False, damage_checksum=True),
              "error = Incorrect checksum"]
    open(os.path.join(HERE, "older_formats.vec"), "w").write("\n".join(lines) + "\n")

    lines = ["# Steganogram keys computed by tests/data/textengine/older_formats.py: 64 bytes of",
             "# python3's hashlib.scrypt (N 2048, r 8, p 5) over SHA3-512 of the converted password",
             "# (reference.py), salted with the decimal width followed directly by the decimal height."]
    for password, width, height in [("abc", 640, 480), ("abc", 480, 640), ("abc", 320, 200),
                                    ("p\u00e4ssword", 1920, 1080), ("p\u00e4ssword", 7, 12345)]:
        salt = (str(width) + str(height)).encode()
        lines += ["", "password = " + password.encode().hex(), "width = %d" % width, "height = %d" % height,
                  "key = " + scrypt(reference.master_keys(password)["l0PWHashB"], salt, 64).hex()]
    open(os.path.join(HERE, "steganogram_keys.vec"), "w").write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
