"""Read files out of a Qt binary resource bundle (.rcc), formats 1 to 3.

Some packages ship their sounds inside such bundles instead of as files.
"""
import struct
import zlib

_DIRECTORY = 0x02
_ZLIB = 0x01
_ZSTD = 0x04


def members(blob):
    """Yield (path, bytes) for every file in the bundle `blob`."""
    if blob[:4] != b"qres":
        raise ValueError("not a Qt resource bundle")
    version, tree, data, names = struct.unpack(">IIII", blob[4:20])
    entry_size = 22 if version >= 2 else 14

    def name_at(offset):
        length = struct.unpack(">H", blob[names + offset:names + offset + 2])[0]
        start = names + offset + 6  # length, hash
        return blob[start:start + 2 * length].decode("utf-16-be")

    def walk(index, prefix):
        at = tree + index * entry_size
        name_offset, flags = struct.unpack(">IH", blob[at:at + 6])
        name = name_at(name_offset) if index else ""
        if flags & _DIRECTORY:
            count, first = struct.unpack(">II", blob[at + 6:at + 14])
            for child in range(first, first + count):
                yield from walk(child, prefix + name + "/")
            return
        offset = data + struct.unpack(">I", blob[at + 10:at + 14])[0]
        size = struct.unpack(">I", blob[offset:offset + 4])[0]
        body = blob[offset + 4:offset + 4 + size]
        if flags & _ZSTD:
            raise ValueError("zstd-compressed member: %s" % (prefix + name))
        if flags & _ZLIB:
            body = zlib.decompress(body[4:])  # after the uncompressed size
        yield prefix + name, body

    yield from walk(0, "")
