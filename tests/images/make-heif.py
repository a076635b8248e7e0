#!/usr/bin/env python3
"""Makes the HEIF photos of the tests in this folder, with heif-enc
(Debian's libheif-examples), from pictures this script draws, and the
sample's sample/photos/pier.heic from its harbour.jpg (decoded by Debian's
cwebp and dwebp), stored turned; the rotations, mirrors, crops and EXIF
that heif-enc cannot write are added to its files' boxes here. Run it
again to make them anew: python3 make-heif.py
"""
import ctypes
import ctypes.util
import os
import struct
import subprocess
import tempfile
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
RED, GREEN, BLUE, WHITE = (255, 0, 0), (0, 255, 0), (0, 0, 255), (255, 255, 255)


def chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))


def png(width, height, pixel, channels=3, depth=8):
    """A PNG of pixel(x, y), a tuple of channels samples of depth bits."""
    sample = ">H" if depth == 16 else ">B"
    rows = b"".join(
        b"\0" + b"".join(struct.pack(sample, v) for x in range(width) for v in pixel(x, y))
        for y in range(height))
    colour_type = {3: 2, 4: 6}[channels]
    out = b"\x89PNG\r\n\x1a\n" + chunk(
        b"IHDR", struct.pack(">IIBBBBB", width, height, depth, colour_type, 0, 0, 0))
    return out + chunk(b"IDAT", zlib.compress(rows)) + chunk(b"IEND", b"")


def linear_profile():
    """An ICC profile with sRGB's primaries and white but linear channels,
    made by Little CMS."""
    lcms = ctypes.CDLL(ctypes.util.find_library("lcms2"))
    lcms.cmsBuildGamma.restype = ctypes.c_void_p
    lcms.cmsBuildGamma.argtypes = [ctypes.c_void_p, ctypes.c_double]
    lcms.cmsCreateRGBProfile.restype = ctypes.c_void_p
    lcms.cmsCreateRGBProfile.argtypes = [ctypes.c_void_p] * 3
    lcms.cmsSaveProfileToMem.argtypes = [ctypes.c_void_p, ctypes.c_char_p,
                                         ctypes.POINTER(ctypes.c_uint32)]
    lcms.cmsCloseProfile.argtypes = [ctypes.c_void_p]
    xyy = ctypes.c_double * 3
    white = xyy(0.3127, 0.3290, 1.0)
    primaries = (ctypes.c_double * 9)(0.64, 0.33, 1.0, 0.30, 0.60, 1.0, 0.15, 0.06, 1.0)
    linear = lcms.cmsBuildGamma(None, 1.0)
    curves = (ctypes.c_void_p * 3)(linear, linear, linear)
    made = lcms.cmsCreateRGBProfile(white, primaries, curves)
    size = ctypes.c_uint32(0)
    lcms.cmsSaveProfileToMem(made, None, ctypes.byref(size))
    saved = ctypes.create_string_buffer(size.value)
    lcms.cmsSaveProfileToMem(made, saved, ctypes.byref(size))
    lcms.cmsCloseProfile(made)
    # Its header's date made fixed: the same profile every time.
    date = struct.pack(">6H", 2026, 1, 1, 0, 0, 0)
    return saved.raw[:24] + date + saved.raw[36:size.value]


def heif_enc(picture, *options):
    with tempfile.TemporaryDirectory() as scratch:
        path = os.path.join(scratch, "in.png")
        with open(path, "wb") as f:
            f.write(picture)
        out = os.path.join(scratch, "out.heic")
        subprocess.run(["heif-enc", "-q", "90", *options, path, "-o", out], check=True,
                       stdout=subprocess.DEVNULL)
        with open(out, "rb") as f:
            return f.read()


# The boxes of ISO/IEC 14496-12 and 23008-12 that are changed here.
def boxes(data, start, end):
    """(type, start, size) of each box from start to end."""
    found = []
    while start < end:
        size, kind = struct.unpack(">I4s", data[start:start + 8])
        found.append((kind, start, size))
        start += size
    return found


def box(kind, body, full=None):
    head = b"" if full is None else struct.pack(">I", full)
    return struct.pack(">I", 8 + len(head) + len(body)) + kind + head + body


def uint(data, at, size):
    return int.from_bytes(data[at:at + size], "big") if size else 0


class Iloc:
    def __init__(self, payload):
        self.version = payload[0]
        self.offset_size, self.length_size = payload[4] >> 4, payload[4] & 15
        self.base_size, self.index_size = payload[5] >> 4, payload[5] & 15
        if self.version == 0:
            self.index_size = 0
        id_size = 2 if self.version < 2 else 4
        at = 6
        count = uint(payload, at, id_size)
        at += id_size
        self.items = []
        for _ in range(count):
            item = {"id": uint(payload, at, id_size)}
            at += id_size
            item["method"] = 0
            if self.version >= 1:
                item["method"] = uint(payload, at, 2) & 15
                at += 2
            at += 2  # data reference index
            item["base"] = uint(payload, at, self.base_size)
            at += self.base_size
            extents = uint(payload, at, 2)
            at += 2
            item["extents"] = []
            for _ in range(extents):
                index = uint(payload, at, self.index_size)
                at += self.index_size
                offset = uint(payload, at, self.offset_size)
                at += self.offset_size
                length = uint(payload, at, self.length_size)
                at += self.length_size
                item["extents"].append([index, offset, length])
            self.items.append(item)

    def encode(self, shift):
        id_size = 2 if self.version < 2 else 4
        out = bytes([self.version, 0, 0, 0, self.offset_size << 4 | self.length_size,
                     self.base_size << 4 | self.index_size])
        out += len(self.items).to_bytes(id_size, "big")
        for item in self.items:
            moves = item["method"] == 0 and not item.get("new")
            out += item["id"].to_bytes(id_size, "big")
            if self.version >= 1:
                out += item["method"].to_bytes(2, "big")
            out += b"\0\0"
            base = item["base"] + (shift if moves and self.base_size else 0)
            out += base.to_bytes(self.base_size, "big")
            out += len(item["extents"]).to_bytes(2, "big")
            for index, offset, length in item["extents"]:
                if moves and not self.base_size:
                    offset += shift
                out += index.to_bytes(self.index_size, "big")
                out += offset.to_bytes(self.offset_size, "big")
                out += length.to_bytes(self.length_size, "big")
        return box(b"iloc", out[4:], full=int.from_bytes(out[:4], "big"))


def with_boxes(heif, properties=(), exif=None, xmp=None):
    """heif with properties (boxes) added to its primary image, in their
    order, those that transform it marked essential; and with an Exif item
    holding the TIFF exif, and a "mime" item holding the XMP packet xmp."""
    kind, meta_at, meta_size = [b for b in boxes(heif, 0, len(heif)) if b[0] == b"meta"][0]
    children = boxes(heif, meta_at + 12, meta_at + meta_size)
    body = {k: heif[s:s + n] for k, s, n in children}
    primary = struct.unpack(">H", body[b"pitm"][12:14])[0]
    iloc = Iloc(body[b"iloc"][8:])
    new_id = max(item["id"] for item in iloc.items) + 1

    iprp = body[b"iprp"]
    inner = {k: iprp[s - 0:s + n] for k, s, n in boxes(iprp, 8, len(iprp))}
    ipco = inner[b"ipco"]
    first = len(boxes(ipco, 8, len(ipco))) + 1
    ipco = box(b"ipco", ipco[8:] + b"".join(properties))
    ipma = inner[b"ipma"]
    version, flags = ipma[8], int.from_bytes(ipma[9:12], "big")
    id_size, wide = (2 if version < 1 else 4), flags & 1
    count = uint(ipma, 12, 4)
    at, entries = 16, b""
    for _ in range(count):
        item = uint(ipma, at, id_size)
        n = ipma[at + id_size]
        size = (2 if wide else 1) * n
        associations = ipma[at + id_size + 1:at + id_size + 1 + size]
        if item == primary:
            for i, added in enumerate(properties):
                essential = added[4:8] != b"colr"
                index = first + i
                associations += ((essential << 15 | index).to_bytes(2, "big") if wide else
                                 bytes([essential << 7 | index]))
            n += len(properties)
        entries += item.to_bytes(id_size, "big") + bytes([n]) + associations
        at += id_size + 1 + size
    ipma = box(b"ipma", count.to_bytes(4, "big") + entries, full=version << 24 | flags)
    body[b"iprp"] = box(b"iprp", ipco + ipma)

    # Each item: its data, and its infe's type, name and content type.
    metadata = []
    if exif is not None:
        metadata.append((b"\0\0\0\0" + exif, b"Exif\0"))
    if xmp is not None:
        metadata.append((xmp, b"mime\0application/rdf+xml\0"))
    data = b""
    for item_data, kind in metadata:
        iloc.items.append({"id": new_id, "method": 0, "base": 0, "new": True,
                           "extents": [[0, len(heif) + 8 + len(data), len(item_data)]]})
        data += item_data
        iinf = body[b"iinf"]
        iinf_version = iinf[8]
        count_size = 2 if iinf_version == 0 else 4
        entries_count = uint(iinf, 12, count_size) + 1
        infe = box(b"infe", struct.pack(">HH", new_id, 0) + kind, full=2 << 24)
        body[b"iinf"] = box(b"iinf", entries_count.to_bytes(count_size, "big") +
                            iinf[12 + count_size:] + infe, full=iinf_version << 24)
        cdsc = box(b"cdsc", struct.pack(">HHH", new_id, 1, primary))
        if b"iref" in body:
            body[b"iref"] = box(b"iref", body[b"iref"][12:] + cdsc, full=0)
        else:
            body[b"iref"] = box(b"iref", cdsc, full=0)
            children.append((b"iref", 0, 0))
        new_id += 1
    tail = box(b"mdat", data) if metadata else b""

    def meta(shift):
        out = b""
        for k, _, _ in children:
            out += iloc.encode(shift) if k == b"iloc" else body[k]
        return box(b"meta", out, full=0)

    shift = len(meta(0)) - meta_size
    for item in iloc.items:
        if item.get("new"):
            item["extents"][0][1] += shift
    return heif[:meta_at] + meta(shift) + heif[meta_at + meta_size:] + tail


def irot(quarters):
    """Turned quarters a quarter anticlockwise each."""
    return box(b"irot", bytes([quarters]))


def imir(axis):
    """Mirrored: axis 0 swaps top and bottom, 1 left and right, as HEIF's
    second edition says (the first named the axes the other way round)."""
    return box(b"imir", bytes([axis]))


def clap(width, height, horizontal, vertical, parts=1):
    """A crop width x height whose centre is moved from the image's by
    horizontal and vertical pixels, each in parts of a pixel."""
    return box(b"clap", struct.pack(">IIIIiIiI", width, 1, height, 1, horizontal, parts, vertical,
                                    parts))


def nclx(primaries, transfer):
    """Colours by H.273's code points, with heif-enc's matrix (6) and its
    full range."""
    return box(b"colr", b"nclx" + struct.pack(">HHHB", primaries, transfer, 6, 0x80))


def profile(icc):
    return box(b"colr", b"prof" + icc)


def tiff(ifd0, exif_ifd, gps_ifd):
    """A big-endian TIFF block: IFD0's entries, then the EXIF and GPS IFDs
    it points to; each entry (tag, type, value), type 2 ASCII, 3 SHORT."""
    def ifd(entries, at, links=()):
        """The IFD at offset at, with its values after it."""
        entries = sorted(list(entries) + [(tag, 4, offset) for tag, offset in links])
        values_at = at + 2 + 12 * len(entries) + 4
        head, values = struct.pack(">H", len(entries)), b""
        for tag, kind, value in entries:
            if kind == 2:
                text = value.encode() + b"\0"
                if len(text) <= 4:
                    head += struct.pack(">HHI", tag, 2, len(text)) + text.ljust(4, b"\0")
                else:
                    head += struct.pack(">HHII", tag, 2, len(text), values_at + len(values))
                    values += text + b"\0" * (len(text) % 2)
            elif kind == 3:
                head += struct.pack(">HHIHH", tag, 3, 1, value, 0)
            else:
                head += struct.pack(">HHII", tag, kind, 1, value)
        return head + b"\0" * 4 + values

    def size(entries, links=0):
        return len(ifd(entries, 0, [(0, 0)] * links))

    exif_at = 8 + size(ifd0, 2)
    gps_at = exif_at + size(exif_ifd)
    return (b"MM\0\x2a\0\0\0\x08" + ifd(ifd0, 8, [(0x8769, exif_at), (0x8825, gps_at)]) +
            ifd(exif_ifd, exif_at) + ifd(gps_ifd, gps_at))


def iphone_tiff():
    """What an iPhone says of a portrait: turned by Orientation 6, when and
    with what it was taken, and where."""
    return tiff([(0x010F, 2, "Apple"), (0x0110, 2, "iPhone 13 Pro"), (0x0112, 3, 6)],
                [(0x9003, 2, "2023:05:01 09:15:42")], [(0x0001, 2, "N")])


def read_ppm(data):
    """Width, height and rows of RGB tuples of a binary PPM of 8 bits."""
    fields, at = [], 0
    while len(fields) < 4:
        while data[at:at + 1].isspace():
            at += 1
        end = at
        while not data[end:end + 1].isspace():
            end += 1
        fields.append(data[at:end])
        at = end
    width, height = int(fields[1]), int(fields[2])
    pixels = data[at + 1:]
    rows = [[tuple(pixels[(y * width + x) * 3:(y * width + x) * 3 + 3]) for x in range(width)]
            for y in range(height)]
    return width, height, rows


def sample_photo():
    """The sample's harbour, stored a quarter turned clockwise, and shown
    upright by its irot."""
    sample = os.path.join(HERE, "..", "..", "sample", "photos")
    with tempfile.TemporaryDirectory() as scratch:
        webp, ppm = os.path.join(scratch, "h.webp"), os.path.join(scratch, "h.ppm")
        subprocess.run(["cwebp", "-quiet", "-lossless", os.path.join(sample, "harbour.jpg"), "-o",
                        webp], check=True)
        subprocess.run(["dwebp", "-quiet", webp, "-ppm", "-o", ppm], check=True)
        with open(ppm, "rb") as f:
            width, height, rows = read_ppm(f.read())
    # A quarter clockwise: the shown bottom left is the stored top left.
    turned = png(height, width, lambda x, y: rows[height - 1 - x][y])
    with open(os.path.join(sample, "pier.heic"), "wb") as f:
        f.write(with_boxes(heif_enc(turned), [irot(1)]))


def main():
    def quadrants(x, y):
        return (RED if x < 32 else GREEN) if y < 24 else (BLUE if x < 32 else WHITE)

    base = heif_enc(png(64, 48, quadrants))
    photos = {
        "quadrants.heic": base,
        "irot1.heic": with_boxes(base, [irot(1)]),
        "irot2.heic": with_boxes(base, [irot(2)]),
        "irot3.heic": with_boxes(base, [irot(3)]),
        "imir0.heic": with_boxes(base, [imir(0)]),
        "imir1.heic": with_boxes(base, [imir(1)]),
        "irot1-imir0.heic": with_boxes(base, [irot(1), imir(0)]),
        # 40 x 30 from the top left corner: the centre moves from 31.5 to 19.5
        # and from 23.5 to 14.5.
        "clap.heic": with_boxes(base, [clap(40, 30, -12, -9)]),
        # 47 x 31, odd both ways, from the top left: the centre moves by 8.5.
        "odd.heic": with_boxes(base, [clap(47, 31, -17, -17, parts=2)]),
        # As an iPhone stores a portrait: turned by irot, and EXIF saying so too.
        "irot3-exif6.heic": with_boxes(base, [irot(3)], exif=iphone_tiff()),
        # And its XMP item, as phones' editors write one: a title, a rating and a city.
        "described.heic": with_boxes(base, [irot(3)], exif=iphone_tiff(), xmp=(
            b"<x:xmpmeta xmlns:x='adobe:ns:meta/'><rdf:RDF "
            b"xmlns:rdf='http://www.w3.org/1999/02/22-rdf-syntax-ns#'><rdf:Description "
            b"rdf:about='' xmlns:xmp='http://ns.adobe.com/xap/1.0/' "
            b"xmlns:photoshop='http://ns.adobe.com/photoshop/1.0/' xmp:Rating='2' "
            b"photoshop:City='Oslo'/></rdf:RDF></x:xmpmeta>")),
    }
    level = (128, 64, 200)
    flat = heif_enc(png(32, 32, lambda x, y: level))
    # heif-enc writes neither from these pictures.
    photos["linear-icc.heic"] = with_boxes(flat, [profile(linear_profile())])
    photos["linear-nclx.heic"] = with_boxes(flat, [nclx(1, 8)])
    # 10 bits a sample, from 16: level 128 of 255 is 514 of 1023.
    photos["deep.heic"] = heif_enc(png(32, 32, lambda x, y: (128 * 257, 64 * 257, 200 * 257),
                                       depth=16), "-b", "10")
    photos["alpha.heic"] = heif_enc(
        png(32, 32, lambda x, y: (255, 0, 0, 255) if x < 16 else (0, 0, 255, 0), channels=4))
    for name, data in photos.items():
        with open(os.path.join(HERE, name), "wb") as f:
            f.write(data)
    sample_photo()


if __name__ == "__main__":
    main()
