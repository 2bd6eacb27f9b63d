#!/usr/bin/python3
"""Writes the LZMA-alone streams of known length and without end marker, in the layout the
engine stores (5 property bytes, the length as 8 bytes little-endian, the LZMA data), with
XZ Utils' liblzma instead of the engine's encoder.

Python's lzma module alone cannot make them: its FORMAT_ALONE writer always declares the length
unknown and ends with an end marker. liblzma's extended LZMA1 filter (LZMA_FILTER_LZMA1EXT,
liblzma 5.4) leaves the marker out when asked, so this script calls it through ctypes, checks
each stream with liblzma's strict decoder (which refuses an end marker once the length is
known) and with the lzma module's own reader, and writes it.

    /usr/bin/python3 tests/data/lzma/known_size.py
"""
import ctypes
import lzma
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))
LZMA_FILTER_LZMA1EXT = 0x4000000000000002
LZMA_VLI_UNKNOWN = 2**64 - 1
LZMA_OK = 0
DICT_SIZE = 1 << 20
LC, LP, PB = 3, 0, 2


class Options(ctypes.Structure):
    """lzma_options_lzma of liblzma 5.4 (lzma/lzma12.h)."""
    _fields_ = [("dict_size", ctypes.c_uint32), ("preset_dict", ctypes.c_void_p),
                ("preset_dict_size", ctypes.c_uint32), ("lc", ctypes.c_uint32),
                ("lp", ctypes.c_uint32), ("pb", ctypes.c_uint32), ("mode", ctypes.c_int),
                ("nice_len", ctypes.c_uint32), ("mf", ctypes.c_int), ("depth", ctypes.c_uint32),
                ("ext_flags", ctypes.c_uint32), ("ext_size_low", ctypes.c_uint32),
                ("ext_size_high", ctypes.c_uint32)] + \
               [("reserved_int%d" % i, ctypes.c_uint32) for i in range(4, 9)] + \
               [("reserved_enum%d" % i, ctypes.c_int) for i in range(1, 5)] + \
               [("reserved_ptr1", ctypes.c_void_p), ("reserved_ptr2", ctypes.c_void_p)]


class Filter(ctypes.Structure):
    _fields_ = [("id", ctypes.c_uint64), ("options", ctypes.c_void_p)]


liblzma = ctypes.CDLL("liblzma.so.5")


def options(size):
    opt = Options()
    assert liblzma.lzma_lzma_preset(ctypes.byref(opt), 9) == 0
    opt.dict_size, opt.lc, opt.lp, opt.pb = DICT_SIZE, LC, LP, PB
    opt.ext_flags = 0  # no end marker; the decoder then refuses one
    opt.ext_size_low, opt.ext_size_high = size & 0xFFFFFFFF, size >> 32
    return opt


def filters(opt):
    chain = (Filter * 2)()
    chain[0].id, chain[0].options = LZMA_FILTER_LZMA1EXT, ctypes.addressof(opt)
    chain[1].id = LZMA_VLI_UNKNOWN
    return chain


def encode(data):
    opt = options(len(data))
    out = ctypes.create_string_buffer(len(data) + len(data) // 2 + 64)
    pos = ctypes.c_size_t(0)
    ret = liblzma.lzma_raw_buffer_encode(filters(opt), None, data, ctypes.c_size_t(len(data)),
                                         out, ctypes.byref(pos), ctypes.c_size_t(len(out)))
    assert ret == LZMA_OK, ret
    return out.raw[:pos.value]


def strict_decode(raw, size):
    opt = options(size)
    out = ctypes.create_string_buffer(size + 1)
    in_pos, out_pos = ctypes.c_size_t(0), ctypes.c_size_t(0)
    ret = liblzma.lzma_raw_buffer_decode(filters(opt), None, raw, ctypes.byref(in_pos),
                                         ctypes.c_size_t(len(raw)), out, ctypes.byref(out_pos),
                                         ctypes.c_size_t(len(out)))
    assert ret == LZMA_OK and in_pos.value == len(raw), (ret, in_pos.value, len(raw))
    return out.raw[:out_pos.value]


def write(name, data):
    raw = encode(data)
    props = bytes([(PB * 5 + LP) * 9 + LC]) + struct.pack("<I", DICT_SIZE)
    stream = props + struct.pack("<Q", len(data)) + raw
    assert strict_decode(raw, len(data)) == data
    assert lzma.decompress(stream, format=lzma.FORMAT_ALONE) == data
    with open(os.path.join(HERE, name), "wb") as f:
        f.write(stream)
    print(name, len(stream), "bytes for", len(data))


with open(os.path.join(HERE, "plain.txt"), "rb") as f:
    write("known-size.lzma", f.read())
write("known-size-empty.lzma", b"")
