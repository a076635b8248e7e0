#!/usr/bin/env python3
"""Makes the corpus of the EXIF benchmark (bench/README.md).

Prints its folder: 24 photos of 12 megapixels (4000x3000, ImageMagick's
plasma at quality 90), each with the EXIF a camera writes: IFD0 with the
camera and the time, the EXIF IFD with the dates, the exposure, serial
numbers and a 32 KB MakerNote, the GPS IFD, and IFD1 with a 160x120
thumbnail; stored upright, so that each goes to its encoder as it is.
With --xmp, the folder "described" instead: the same photos, each with an
XMP packet of 30 KB as Lightroom leaves one (a title, a caption, keywords,
a rating, a city, and an editing history that fills the rest) and a
sidecar NAME.xmp of its rating and keywords.
"""
import os
import shutil
import struct
import subprocess
import sys

CACHE = os.path.join(os.environ.get("XDG_CACHE_HOME", os.path.expanduser("~/.cache")),
                     "webpmirror-bench", "exif")
BYTE, ASCII, SHORT, LONG, RATIONAL, UNDEFINED = 1, 2, 3, 4, 5, 7
SIZES = {BYTE: 1, ASCII: 1, SHORT: 2, LONG: 4, RATIONAL: 8, UNDEFINED: 1}


def text(tag, value):
    return (tag, ASCII, value.encode() + b"\0")


def short(tag, value):
    return (tag, SHORT, struct.pack(">H", value))


def rational(tag, *pairs):
    return (tag, RATIONAL, b"".join(struct.pack(">II", n, d) for n, d in pairs))


def ifd(entries, at, next_ifd=0):
    """The IFD at offset at of a big-endian TIFF, its values after it."""
    entries = sorted(entries)
    values_at = at + 2 + 12 * len(entries) + 4
    head, values = struct.pack(">H", len(entries)), b""
    for tag, kind, data in entries:
        count = len(data) // SIZES[kind]
        if len(data) <= 4:
            head += struct.pack(">HHI", tag, kind, count) + data.ljust(4, b"\0")
        else:
            head += struct.pack(">HHII", tag, kind, count, values_at + len(values))
            values += data + b"\0" * (len(data) % 2)
    return head + struct.pack(">I", next_ifd) + values


def camera_exif(seed, thumbnail):
    ifd0 = [text(0x010F, "Canon"), text(0x0110, "Canon EOS R6"), short(0x0112, 1),
            text(0x0132, "2024:07:14 18:30:%02d" % seed), text(0x0131, "Firmware 1.8.1")]
    exif = [text(0x9003, "2024:07:14 18:30:%02d" % seed), text(0x9004, "2024:07:14 18:30:%02d" % seed),
            text(0x9011, "+02:00"), text(0x9291, "42"), rational(0x829A, (1, 250)),
            rational(0x829D, (28, 10)), short(0x8827, 400), rational(0x920A, (50, 1)),
            short(0x9209, 16), text(0xA434, "RF24-105mm F4 L IS USM"),
            text(0xA431, "083021001234"), text(0xA435, "0000c1a2b3"), text(0xA430, "A. Photographer"),
            (0x927C, UNDEFINED, bytes((seed * 7 + i) % 251 for i in range(32768)))]
    gps = [(0x0000, BYTE, b"\2\3\0\0"), text(0x0001, "N"), rational(0x0002, (48, 1), (51, 1), (2400, 100)),
           text(0x0003, "E"), rational(0x0004, (2, 1), (17, 1), (4000, 100))]
    ifd1 = [short(0x0103, 6), (0x0201, LONG, b"\0\0\0\0"), (0x0202, LONG, struct.pack(">I", len(thumbnail)))]
    # Sizes first, with the links and offsets as placeholders of their size.
    links = [(0x8769, LONG, b"\0" * 4), (0x8825, LONG, b"\0" * 4)]
    ifd0_at = 8
    exif_at = ifd0_at + len(ifd(ifd0 + links, 0))
    gps_at = exif_at + len(ifd(exif, 0))
    ifd1_at = gps_at + len(ifd(gps, 0))
    thumbnail_at = ifd1_at + len(ifd(ifd1, 0))
    links = [(0x8769, LONG, struct.pack(">I", exif_at)), (0x8825, LONG, struct.pack(">I", gps_at))]
    ifd1[1] = (0x0201, LONG, struct.pack(">I", thumbnail_at))
    return (b"MM\0\x2a" + struct.pack(">I", ifd0_at) + ifd(ifd0 + links, ifd0_at, ifd1_at) +
            ifd(exif, exif_at) + ifd(gps, gps_at) + ifd(ifd1, ifd1_at) + thumbnail)


def make(path, seed):
    if os.path.exists(path):
        return
    os.makedirs(os.path.dirname(path), exist_ok=True)
    plain, small = path + ".plain.jpg", path + ".thumb.jpg"
    subprocess.run(["convert", "-seed", str(seed), "-size", "4000x3000", "plasma:fractal",
                    "-blur", "0x1", "-quality", "90", plain], check=True)
    subprocess.run(["convert", plain, "-resize", "160x120", "-quality", "80", small], check=True)
    with open(plain, "rb") as f:
        jpeg = f.read()
    with open(small, "rb") as f:
        payload = b"Exif\0\0" + camera_exif(seed, f.read())
    with open(path, "wb") as out:
        out.write(jpeg[:2] + b"\xff\xe1" + struct.pack(">H", len(payload) + 2) + payload + jpeg[2:])
    os.remove(plain)
    os.remove(small)


def xmp_packet(seed, body):
    return ("<?xpacket begin='\ufeff' id='W5M0MpCehiHzreSzNTczkc9d'?>"
            "<x:xmpmeta xmlns:x='adobe:ns:meta/'><rdf:RDF "
            "xmlns:rdf='http://www.w3.org/1999/02/22-rdf-syntax-ns#'><rdf:Description rdf:about='' "
            "xmlns:dc='http://purl.org/dc/elements/1.1/' xmlns:xmp='http://ns.adobe.com/xap/1.0/' "
            "xmlns:photoshop='http://ns.adobe.com/photoshop/1.0/' "
            "xmlns:xmpMM='http://ns.adobe.com/xap/1.0/mm/' "
            "xmlns:stEvt='http://ns.adobe.com/xap/1.0/sType/ResourceEvent#'>" + body +
            "</rdf:Description></rdf:RDF></x:xmpmeta><?xpacket end='w'?>").encode()


def described(source, path, seed):
    """source's photo with a 30 KB XMP packet in APP1, and its sidecar."""
    if os.path.exists(path):
        return
    os.makedirs(os.path.dirname(path), exist_ok=True)
    keywords = "".join("<rdf:li>keyword %d</rdf:li>" % k for k in range(20))
    body = ("<dc:title><rdf:Alt><rdf:li xml:lang='x-default'>Photo %d</rdf:li></rdf:Alt></dc:title>"
            "<dc:description><rdf:Alt><rdf:li xml:lang='x-default'>A harbour at dusk, %d</rdf:li>"
            "</rdf:Alt></dc:description><dc:subject><rdf:Bag>%s</rdf:Bag></dc:subject>"
            "<xmp:Rating>%d</xmp:Rating><photoshop:City>Bergen</photoshop:City>"
            "<xmpMM:History><rdf:Seq>" % (seed, seed, keywords, seed % 5 + 1))
    event = ("<rdf:li rdf:parseType='Resource'><stEvt:action>saved</stEvt:action>"
             "<stEvt:instanceID>xmp.iid:%032x</stEvt:instanceID>"
             "<stEvt:when>2024-07-14T18:30:05+02:00</stEvt:when>"
             "<stEvt:softwareAgent>Adobe Photoshop Lightroom Classic 13.0</stEvt:softwareAgent>"
             "</rdf:li>")
    events = ""
    while len(xmp_packet(seed, body + events + "</rdf:Seq></xmpMM:History>")) < 30 * 1024:
        events += event % (seed * 100000 + len(events))
    packet = xmp_packet(seed, body + events + "</rdf:Seq></xmpMM:History>")
    app1 = b"http://ns.adobe.com/xap/1.0/\0" + packet
    with open(source, "rb") as f:
        jpeg = f.read()
    with open(path, "wb") as out:
        out.write(jpeg[:2] + b"\xff\xe1" + struct.pack(">H", len(app1) + 2) + app1 + jpeg[2:])
    with open(os.path.splitext(path)[0] + ".xmp", "wb") as out:
        out.write(xmp_packet(seed, "<xmp:Rating>%d</xmp:Rating><dc:subject><rdf:Bag>%s</rdf:Bag>"
                             "</dc:subject>" % (seed % 5 + 1, keywords)))


def main():
    for i in range(24):
        make(os.path.join(CACHE, "camera", "img%02d.jpg" % i), i)
    folder = "camera"
    if "--xmp" in sys.argv[1:]:
        folder = "described"
        for i in range(24):
            described(os.path.join(CACHE, "camera", "img%02d.jpg" % i),
                      os.path.join(CACHE, folder, "img%02d.jpg" % i), i)
    shutil.rmtree(os.path.join(CACHE, folder + "_lin"), ignore_errors=True)
    print(os.path.join(CACHE, folder))


if __name__ == "__main__":
    sys.exit(main())
