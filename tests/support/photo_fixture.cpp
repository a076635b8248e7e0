/*
 * Builds JPEG and PNG photos as byte strings from a function of x and y, puts metadata and colour
 * profiles into them, and reads a binary PPM back into pixels. The With helpers take a finished
 * JPEG and insert straight after its two-byte SOI, so the one applied last stands first in the
 * file, and AfterFirstSegment inserts behind that one. A PNG instead gets its metadata as
 * arguments, because its chunks are written in one pass. LinearProfile and GreyInksProfile give
 * ICC bytes that WithProfile can embed.
 */
#include "photo_fixture.h"

#include <lcms2.h>
#include <turbojpeg.h>
#include <zlib.h>

#include <cstdint>
#include <ostream>
#include <sstream>
#include <vector>

std::ostream& operator<<(std::ostream& out, const Rgb& colour) {
  return out << "(" << colour.r << ", " << colour.g << ", " << colour.b << ")";
}

// Packs the pixels row by row from the top, three bytes each, and has TurboJPEG compress them.
// Levels must lie in 0 to 255: the casts keep only the low byte, so 256 would become 0.
std::string MakeJpeg(int width, int height, const std::function<Rgb(int, int)>& colour,
                     bool subsampled, int quality) {
  std::vector<unsigned char> pixels;
  pixels.reserve(size_t{3} * width * height);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      Rgb c = colour(x, y);
      pixels.insert(pixels.end(), {static_cast<unsigned char>(c.r), static_cast<unsigned char>(c.g),
                                   static_cast<unsigned char>(c.b)});
    }
  }
  tjhandle encoder = tjInitCompress();
  unsigned char* jpeg = nullptr;
  unsigned long size = 0;
  // A pitch of 0 means rows without padding. With jpeg null and no flags set, TurboJPEG allocates
  // the output itself, so it must go back through tjFree, after the bytes are copied out.
  tjCompress2(encoder, pixels.data(), width, 0, height, TJPF_RGB, &jpeg, &size,
              subsampled ? TJSAMP_420 : TJSAMP_444, quality, 0);
  std::string bytes(reinterpret_cast<char*>(jpeg), size);
  tjFree(jpeg);
  tjDestroy(encoder);
  return bytes;
}

std::string MakeCmykJpeg(int width, int height, const std::function<Cmyk(int, int)>& inks) {
  std::vector<unsigned char> pixels;
  pixels.reserve(size_t{4} * width * height);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      Cmyk c = inks(x, y);
      // Stored inverted: no ink (0) becomes 255 and full ink (255) becomes 0.
      for (int ink : {c.c, c.m, c.y, c.k}) pixels.push_back(static_cast<unsigned char>(255 - ink));
    }
  }
  // libjpeg writes Adobe's segment with CMYK, as TurboJPEG asks for YCCK.
  tjhandle encoder = tjInitCompress();
  unsigned char* jpeg = nullptr;
  unsigned long size = 0;
  tjCompress2(encoder, pixels.data(), width, 0, height, TJPF_CMYK, &jpeg, &size, TJSAMP_444, 95, 0);
  std::string bytes(reinterpret_cast<char*>(jpeg), size);
  tjFree(jpeg);
  tjDestroy(encoder);
  return bytes;
}

// The length counts its own two bytes but not the marker's. A payload of 300 bytes gives 302,
// written 01 2E. The payload can hold at most 65533 bytes, since 65535 is the largest length two
// bytes can say.
static std::string Segment(int marker, const std::string& payload) {
  size_t length = payload.size() + 2;
  return std::string{'\xFF', static_cast<char>(marker), static_cast<char>(length >> 8),
                     static_cast<char>(length & 0xFF)} +
         payload;
}

std::string WithExif(const std::string& jpeg, const std::string& tiff) {
  // The explicit 6 keeps both null bytes; without it the string would end at the first.
  return jpeg.substr(0, 2) + Segment(0xE1, std::string("Exif\0\0", 6) + tiff) + jpeg.substr(2);
}

std::string WithSegment(const std::string& jpeg, int marker, const std::string& payload) {
  return jpeg.substr(0, 2) + Segment(marker, payload) + jpeg.substr(2);
}

std::string WithXmp(const std::string& jpeg, const std::string& packet) {
  // 28 characters of the namespace and the null that ends it.
  return WithSegment(jpeg, 0xE1, std::string("http://ns.adobe.com/xap/1.0/\0", 29) + packet);
}

std::string IptcResources(const std::vector<std::pair<int, std::string>>& datasets) {
  std::string iim;
  for (const auto& [number, value] : datasets) {
    // Each dataset is 0x1C, the record (2), its number, a big-endian length and the value. Values
    // must stay below 32768 bytes, as a set top bit in the length means an extended dataset.
    iim += std::string("\x1c\x02", 2) + static_cast<char>(number) +
           static_cast<char>(value.size() >> 8) + static_cast<char>(value.size() & 0xFF) + value;
  }
  const uint32_t size = static_cast<uint32_t>(iim.size());
  // Its type, an empty name padded to two bytes, its size, its data padded
  // to an even size.
  std::string resource = std::string("8BIM\x04\x04\0\0", 8);
  for (int shift : {24, 16, 8, 0}) resource += static_cast<char>(size >> shift & 0xFF);
  // The size written is the one before padding: a single value "Hi" makes 5 + 2 = 7 bytes, so the
  // field says 7 and eight bytes follow.
  return resource + iim + (size % 2 == 1 ? std::string(1, '\0') : "");
}

// The properties go in as they are, unescaped, so they must be well-formed XML.
std::string XmpPacket(const std::string& properties) {
  return "<?xpacket begin='\xef\xbb\xbf' id='W5M0MpCehiHzreSzNTczkc9d'?>"
         "<x:xmpmeta xmlns:x='adobe:ns:meta/'>"
         "<rdf:RDF xmlns:rdf='http://www.w3.org/1999/02/22-rdf-syntax-ns#'>"
         "<rdf:Description rdf:about=''"
         " xmlns:dc='http://purl.org/dc/elements/1.1/'"
         " xmlns:xmp='http://ns.adobe.com/xap/1.0/'"
         " xmlns:photoshop='http://ns.adobe.com/photoshop/1.0/'"
         " xmlns:exif='http://ns.adobe.com/exif/1.0/'"
         " xmlns:tiff='http://ns.adobe.com/tiff/1.0/'"
         " xmlns:xmpMM='http://ns.adobe.com/xap/1.0/mm/'"
         " xmlns:lr='http://ns.adobe.com/lightroom/1.0/'"
         " xmlns:Iptc4xmpCore='http://iptc.org/std/Iptc4xmpCore/1.0/xmlns/'"
         " xmlns:Iptc4xmpExt='http://iptc.org/std/Iptc4xmpExt/2008-02-29/'>" +
         properties + "</rdf:Description></rdf:RDF></x:xmpmeta><?xpacket end='w'?>";
}

std::string AfterFirstSegment(const std::string& jpeg, const std::string& between) {
  // SOI and the marker take 4 bytes, and the length covers the rest: 302 puts the end at 306. The
  // casts keep bytes from 0x80 up from turning negative.
  size_t end = 4 + (static_cast<uint8_t>(jpeg[4]) << 8 | static_cast<uint8_t>(jpeg[5]));
  return jpeg.substr(0, end) + between + jpeg.substr(end);
}

// Each segment takes 65537 bytes with its marker, so a size of 100000 gives two, 131074 bytes; 0
// gives none.
std::string LongSegments(size_t size) {
  std::string segments;
  while (segments.size() < size) segments += Segment(0xED, std::string(65533, 'p'));
  return segments;
}

std::string OrientationTiff(int value, bool big_endian) {
  auto two = [&](int n) {
    return big_endian ? std::string{static_cast<char>(n >> 8), static_cast<char>(n & 0xFF)}
                      : std::string{static_cast<char>(n & 0xFF), static_cast<char>(n >> 8)};
  };
  // Holds only numbers below 65536, the upper half being zero. The orientation is not written with
  // it: a SHORT fills the first two bytes of its four-byte field in either byte order.
  auto four = [&](int n) { return big_endian ? two(0) + two(n) : two(n) + two(0); };
  // Header, IFD0 at 8: one entry (tag 274, SHORT, one value), no next IFD.
  return (big_endian ? "MM" : "II") + two(42) + four(8) + two(1) + two(274) + two(3) + four(1) +
         two(value) + two(0) + four(0);
}

std::string WithProfile(const std::string& jpeg, const std::string& profile, size_t chunk) {
  // Rounds up: 100000 bytes in chunks of 65519 make two, of 65519 and 34481. The count and the
  // chunk numbers, which start at 1, have one byte each, so there may be at most 255 chunks. An
  // empty profile leaves the JPEG unchanged.
  size_t count = (profile.size() + chunk - 1) / chunk;
  std::string segments;
  for (size_t i = 0; i < count; ++i) {
    segments += Segment(0xE2, std::string("ICC_PROFILE\0", 12) + static_cast<char>(i + 1) +
                                  static_cast<char>(count) + profile.substr(i * chunk, chunk));
  }
  return jpeg.substr(0, 2) + segments + jpeg.substr(2);
}

static std::string Compressed(const std::string& bytes) {
  // Room for the worst case; compress then sets size to the length really used.
  uLongf size = compressBound(bytes.size());
  std::string out(size, '\0');
  compress(reinterpret_cast<Bytef*>(out.data()), &size,
           reinterpret_cast<const Bytef*>(bytes.data()), bytes.size());
  out.resize(size);
  return out;
}

static std::string Big(uint32_t n) {
  return {static_cast<char>(n >> 24), static_cast<char>(n >> 16), static_cast<char>(n >> 8),
          static_cast<char>(n)};
}

// A PNG chunk: its length, type, data and the CRC of type and data.
static std::string Chunk(const std::string& type, const std::string& data) {
  std::string typed = type + data;
  uLong crc = crc32(0, reinterpret_cast<const Bytef*>(typed.data()), typed.size());
  return Big(static_cast<uint32_t>(data.size())) + typed + Big(static_cast<uint32_t>(crc));
}

std::string MakePng(int width, int height, const std::function<Rgb(int, int)>& colour,
                    const std::string& profile, bool srgb, const std::string& exif,
                    const std::string& xmp, bool deflate_xmp) {
  std::string rows;
  for (int y = 0; y < height; ++y) {
    // Every row starts with this byte, so a 2 x 2 image has 2 * (1 + 6) = 14 bytes before
    // deflating.
    rows += '\0';  // no filter
    for (int x = 0; x < width; ++x) {
      Rgb c = colour(x, y);
      rows += {static_cast<char>(c.r), static_cast<char>(c.g), static_cast<char>(c.b)};
    }
  }
  // 8 bits, RGB, deflate, adaptive filters, not interlaced.
  std::string header = Big(width) + Big(height) + std::string{8, 2, 0, 0, 0};
  std::string png = std::string("\x89PNG\r\n\x1a\n", 8) + Chunk("IHDR", header);
  if (srgb) png += Chunk("sRGB", std::string(1, '\0'));
  if (!profile.empty()) {
    // The profile's name, its ending null, and compression method 0, which is deflate.
    png += Chunk("iCCP", std::string("a profile\0\0", 11) + Compressed(profile));
  }
  if (!exif.empty()) png += Chunk("eXIf", exif);
  if (!xmp.empty()) {
    // After the keyword come the compression flag, the method, and an empty language tag and
    // translated keyword, each ended by a null.
    png += Chunk("iTXt", std::string("XML:com.adobe.xmp\0", 18) + (deflate_xmp ? '\1' : '\0') +
                             '\0' + std::string("\0\0", 2) + (deflate_xmp ? Compressed(xmp) : xmp));
  }
  return png + Chunk("IDAT", Compressed(rows)) + Chunk("IEND", "");
}

// The bytes of profile, which it closes.
static std::string ProfileBytes(cmsHPROFILE profile) {
  cmsUInt32Number size = 0;
  // With no buffer, this call only reports the size needed.
  cmsSaveProfileToMem(profile, nullptr, &size);
  std::string bytes(size, '\0');
  cmsSaveProfileToMem(profile, bytes.data(), &size);
  cmsCloseProfile(profile);
  return bytes;
}

std::string LinearProfile() {
  cmsCIExyY white = {0.3127, 0.3290, 1.0};  // D65
  cmsCIExyYTRIPLE primaries = {{0.64, 0.33, 1.0}, {0.30, 0.60, 1.0}, {0.15, 0.06, 1.0}};
  cmsToneCurve* linear = cmsBuildGamma(nullptr, 1.0);
  cmsToneCurve* curves[3] = {linear, linear, linear};
  std::string bytes = ProfileBytes(cmsCreateRGBProfile(&white, &primaries, curves));
  // All three channels share this one curve, so it is freed once.
  cmsFreeToneCurve(linear);
  return bytes;
}

std::string GreyInksProfile() {
  cmsHPROFILE profile = cmsCreateProfilePlaceholder(nullptr);
  // Version 2's lut16: Little CMS writes version 4's A to B only of whole
  // pipelines.
  cmsSetProfileVersion(profile, 2.1);
  cmsSetDeviceClass(profile, cmsSigInputClass);
  cmsSetColorSpace(profile, cmsSigCmykData);
  cmsSetPCS(profile, cmsSigLabData);
  cmsWriteTag(profile, cmsSigMediaWhitePointTag, cmsD50_XYZ());
  // Two grid points an ink; L* 50 and a*, b* 0 as ICC's 16 bits encode them.
  cmsUInt16Number table[16 * 3];
  // Four inks at two grid points each make 2^4 = 16 nodes. All hold the same colour, so
  // interpolating between them gives it too.
  for (size_t i = 0; i < 16; ++i) {
    table[3 * i] = 0x8000;
    table[3 * i + 1] = table[3 * i + 2] = 0x8080;
  }
  cmsPipeline* inks = cmsPipelineAlloc(nullptr, 4, 3);
  cmsPipelineInsertStage(inks, cmsAT_BEGIN, cmsStageAllocCLut16bit(nullptr, 2, 4, 3, table));
  cmsWriteTag(profile, cmsSigAToB0Tag, inks);
  // The tag keeps its own copy, and the pipeline owns its stage, so this frees both.
  cmsPipelineFree(inks);
  return ProfileBytes(profile);
}

// Does not check x and y, which must lie inside the image. At width 4, pixel (1, 2) starts at byte
// (2 * 4 + 1) * 3 = 27.
Rgb Pixels::At(int x, int y) const {
  size_t at = (static_cast<size_t>(y) * width + x) * 3;
  return {static_cast<unsigned char>(rgb[at]), static_cast<unsigned char>(rgb[at + 1]),
          static_cast<unsigned char>(rgb[at + 2])};
}

Pixels ReadPpm(const std::string& bytes) {
  std::istringstream in(bytes);
  std::string magic;
  int most = 0;
  Pixels pixels;
  in >> magic >> pixels.width >> pixels.height >> most;
  // Takes just the one whitespace byte after the maximum; skipping more could swallow pixels whose
  // bytes look like spaces.
  in.get();
  if (magic != "P6" || most != 255 || !in) return {};
  pixels.rgb = bytes.substr(static_cast<size_t>(in.tellg()));
  // Data cut short or followed by more is refused: 2 x 2 pixels need exactly 12 bytes.
  if (pixels.rgb.size() != static_cast<size_t>(pixels.width) * pixels.height * 3) return {};
  return pixels;
}
