"""Reads the pixels of a PNG file with the standard library alone."""
import struct
import zlib


def read_png(path):
    """Returns (width, height, pixel) where pixel(x, y) gives (r, g, b)."""
    data = open(path, "rb").read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError(path + " is not a PNG file")
    at, idat, palette = 8, b"", None
    while at < len(data):
        length, kind = struct.unpack(">I4s", data[at:at + 8])
        body = data[at + 8:at + 8 + length]
        at += 12 + length
        if kind == b"IHDR":
            width, height, depth, color, _, _, interlace = struct.unpack(">IIBBBBB", body)
        elif kind == b"PLTE":
            palette = [tuple(body[k:k + 3]) for k in range(0, len(body), 3)]
        elif kind == b"IDAT":
            idat += body
    if interlace:
        raise ValueError("interlaced PNG files are not read here")
    channels = {0: 1, 2: 3, 3: 1, 4: 2, 6: 4}[color]
    bits_per_pixel = channels * depth
    stride = (width * bits_per_pixel + 7) // 8
    step = max(1, bits_per_pixel // 8)
    raw = zlib.decompress(idat)
    rows, previous = [], bytearray(stride)
    for y in range(height):
        start = y * (stride + 1)
        kind, line = raw[start], bytearray(raw[start + 1:start + 1 + stride])
        for k in range(stride):
            left = line[k - step] if k >= step else 0
            up = previous[k]
            corner = previous[k - step] if k >= step else 0
            if kind == 1:
                line[k] = (line[k] + left) & 0xFF
            elif kind == 2:
                line[k] = (line[k] + up) & 0xFF
            elif kind == 3:
                line[k] = (line[k] + (left + up) // 2) & 0xFF
            elif kind == 4:
                p = left + up - corner
                pa, pb, pc = abs(p - left), abs(p - up), abs(p - corner)
                pred = left if pa <= pb and pa <= pc else (up if pb <= pc else corner)
                line[k] = (line[k] + pred) & 0xFF
        rows.append(line)
        previous = line

    def pixel(x, y):
        line = rows[y]
        if color == 3:
            per_byte = 8 // depth
            byte = line[x // per_byte] if depth < 8 else line[x]
            index = byte if depth == 8 else (byte >> (8 - depth * (x % per_byte + 1))) & ((1 << depth) - 1)
            return palette[index]
        if color in (2, 6):
            k = x * channels
            return tuple(line[k:k + 3])
        grey = line[x * channels]
        return (grey, grey, grey)

    return width, height, pixel
