#!/usr/bin/python3
"""Writes blake2bhash.vec: BLAKE2b digests from Python's hashlib.blake2b (an independent
implementation of RFC 7693 with the BLAKE2 parameter block), for the steganography BLAKE2b."""
import hashlib


def message(n):
    return bytes((i * 7 + 3) & 0xFF for i in range(n))


cases = []
for n in (0, 1, 3, 111, 127, 128, 129, 255, 256, 257, 1000):
    cases.append(dict(msglen=n))
for size in (1, 20, 32, 48, 63):
    cases.append(dict(msglen=200, digest=size))
for key in (b"\x01", bytes(range(32)), bytes(range(64))):
    for n in (0, 1, 128, 300):
        cases.append(dict(msglen=n, key=key))
cases.append(dict(msglen=64, key=bytes(range(64)), digest=32))
cases.append(dict(msglen=50, salt=bytes(range(16)), person=b"personalisation!"))
cases.append(dict(msglen=50, salt=b"short", person=b"p"))
# Tree nodes (depth 2, fanout 2) as the engine marks them: the root and the node at offset
# fanout - 1 are last nodes, the node at offset 0 is not; the same with depth 200.
for depth in (2, 200):
    cases.append(dict(msglen=300, fanout=2, depth=depth, inner=64, nodedepth=depth - 1, nodeoffset=0, lastnode=1))
    cases.append(dict(msglen=300, fanout=2, depth=depth, inner=64, nodedepth=0, nodeoffset=0, lastnode=0,
                      digest=64))
    cases.append(dict(msglen=300, fanout=2, depth=depth, inner=64, nodedepth=0, nodeoffset=1, lastnode=1,
                      digest=64))
cases.append(dict(msglen=10, fanout=0, depth=1, leaf=4096, nodeoffset=(1 << 40) + 5, nodedepth=3, inner=32))

lines = ["# BLAKE2b digests made by blake2bhash.py with Python's hashlib.blake2b (RFC 7693 and the",
         "# BLAKE2 parameter block). msg = msglen bytes (i * 7 + 3) mod 256. Unset fields take the",
         "# defaults: digest 64, no key, fanout 1, depth 1, everything else 0.", ""]
for c in cases:
    args = dict(digest_size=c.get("digest", 64), key=c.get("key", b""), salt=c.get("salt", b""),
                person=c.get("person", b""), fanout=c.get("fanout", 1), depth=c.get("depth", 1),
                leaf_size=c.get("leaf", 0), node_offset=c.get("nodeoffset", 0),
                node_depth=c.get("nodedepth", 0), inner_size=c.get("inner", 0),
                last_node=bool(c.get("lastnode", 0)))
    out = hashlib.blake2b(message(c["msglen"]), **args).hexdigest()
    for name, value in c.items():
        lines.append("%s = %s" % (name, value.hex() if isinstance(value, bytes) else value))
    lines.append("out = " + out)
    lines.append("")
open("blake2bhash.vec", "w").write("\n".join(lines))
