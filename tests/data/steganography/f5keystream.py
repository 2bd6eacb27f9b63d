#!/usr/bin/python3
"""Writes f5keystream.vec: the F5 key stream and permutation from an independent model.

Generator: a digest-based generator over BLAKE2b-512 (hashlib.blake2b). seed and state start as
64 zero bytes, both counters at 1. Seeding: seed = H(key || seed). Each state:
state = H(le64(stateCounter) || state || seed), stateCounter += 1, and when stateCounter is then
a multiple of 10: seed = H(seed || le64(seedCounter)), seedCounter += 1. Every request for 512
bytes starts a new state and uses eight whole states. Values: four signed bytes OR-ed at shifts
0, 8, 16, 24 (sign-extended), remainder truncated toward zero, plus max when negative.
Permutation(size): identity, then for m = size ... 1 swap entries r = value(m) and m - 1.
"""
import hashlib
import struct


def H(*parts):
    return hashlib.blake2b(b"".join(parts), digest_size=64).digest()


class Stream:
    def __init__(self, key):
        self.seed, self.state = bytes(64), bytes(64)
        self.seed_counter = self.state_counter = 1
        self.seed = H(key, self.seed)
        self.buffer, self.used = b"", 512

    def _state(self):
        self.state = H(struct.pack("<q", self.state_counter), self.state, self.seed)
        self.state_counter += 1
        if self.state_counter % 10 == 0:
            self.seed = H(self.seed, struct.pack("<q", self.seed_counter))
            self.seed_counter += 1
        return self.state

    def byte(self):
        if self.used >= 512:
            self.buffer = b"".join(self._state() for _ in range(8))
            self.used = 0
        b = self.buffer[self.used]
        self.used += 1
        return b - 256 if b >= 128 else b

    def value(self, m):
        b = [self.byte() for _ in range(4)]
        v = (b[0] | (b[1] << 8) | (b[2] << 16) | (b[3] << 24)) & 0xFFFFFFFF
        v = v - (1 << 32) if v >= (1 << 31) else v
        r = abs(v) % m * (1 if v >= 0 else -1)
        return r + m if r < 0 else r


def permutation(size, stream):
    order = list(range(size))
    for m in range(size, 0, -1):
        r = stream.value(m)
        order[r], order[m - 1] = order[m - 1], order[r]
    return order


keys = [b"", b"\x00", bytes(range(64)), b"F5 steganogram key"]
lines = ["# F5 key stream and permutation, made by f5keystream.py (an independent Python model over",
         "# hashlib.blake2b; see the script for the generator it models). bytes: the first 1100",
         "# stream bytes (two refills and a part), unsigned. perm10: Permutation(10) on a fresh",
         "# stream; after10: the next 8 stream bytes after it.", ""]
for key in keys:
    s = Stream(key)
    stream_bytes = bytes((s.byte() & 0xFF) for _ in range(1100))
    s = Stream(key)
    order = permutation(10, s)
    after = bytes((s.byte() & 0xFF) for _ in range(8))
    lines += ["key = " + key.hex(), "bytes = " + stream_bytes.hex(), "perm10 = " + " ".join(map(str, order)),
              "after10 = " + after.hex(), ""]
open("f5keystream.vec", "w").write("\n".join(lines))
