#include "picture.h"

#include <turbojpeg.h>

#include <memory>
#include <mutex>
#include <vector>

#include "colour.h"
#include "files.h"
#include "processes.h"
#include "quality.h"
#include "upright.h"

namespace {

// A WebP file is at most 16383 pixels a side: a larger photo fails in the
// encoder as it always did, and is not decoded here first.
const int kMostSide = 16383;

struct TurboJpegCloser {
  void operator()(void* handle) const { tjDestroy(handle); }
};

bool IsDigits(const std::string& text) {
  return !text.empty() && text.find_first_not_of("0123456789") == std::string::npos;
}

// Room for bytes, never set to zero: the decoder, the conversion and the
// turn fill all they take.
struct Bytes {
  std::unique_ptr<uint8_t[]> data;
  size_t size = 0;
};

// The buffers of one picture: the photo's pixels, their planes as stored,
// and the planes as shown. Kept from one picture to the next, since a
// fresh block of megabytes costs a page fault for every few kB of it, and
// the threads that make pictures at once take those faults in turn.
struct Pixels {
  Bytes rgb, stored, shown;
};
std::mutex kept_mutex;
std::vector<std::unique_ptr<Pixels>> kept;
// Those of larger photos go back to the system: one 24-megapixel photo
// must not hold 144 MB for the rest of the run.
const size_t kMostKept = 48 << 20;

std::unique_ptr<Pixels> TakePixels() {
  std::lock_guard<std::mutex> lock(kept_mutex);
  if (kept.empty()) return std::make_unique<Pixels>();
  std::unique_ptr<Pixels> pixels = std::move(kept.back());
  kept.pop_back();
  return pixels;
}

void GiveBack(std::unique_ptr<Pixels> pixels) {
  if (pixels->rgb.size > kMostKept) return;
  std::lock_guard<std::mutex> lock(kept_mutex);
  kept.push_back(std::move(pixels));
}

// Makes bytes hold at least size of them; what they held does not count.
uint8_t* Room(Bytes* bytes, size_t size) {
  if (bytes->size < size) {
    bytes->data.reset(new uint8_t[size]);
    bytes->size = size;
  }
  return bytes->data.get();
}

// Three planes, luma then blue and red colour, one after the other.
struct Planes {
  int widths[3], heights[3];
  uint8_t* starts[3] = {};

  size_t Size() const {
    size_t size = 0;
    for (int plane = 0; plane < 3; ++plane) size += size_t{1} * widths[plane] * heights[plane];
    return size;
  }
  // Places them in room for Size() bytes.
  void Place(uint8_t* room) {
    for (int plane = 0; plane < 3; ++plane) {
      starts[plane] = room;
      room += size_t{1} * widths[plane] * heights[plane];
    }
  }
};

// TurboJPEG's planes of a width x height image at 4:2:0: it pads the luma
// to whole blocks of 2 x 2.
Planes TurboJpegPlanes(int width, int height) {
  Planes planes;
  for (int plane = 0; plane < 3; ++plane) {
    planes.widths[plane] = tjPlaneWidth(plane, width, TJSAMP_420);
    planes.heights[plane] = tjPlaneHeight(plane, height, TJSAMP_420);
  }
  return planes;
}

// The encoder's: the luma exactly width x height, the colour half of it,
// rounded up.
Planes EncoderPlanes(int width, int height) {
  const int half_width = (width + 1) / 2, half_height = (height + 1) / 2;
  return Planes{{width, half_width, half_width}, {height, half_height, half_height}};
}

// The photo as shown, in sRGB, written into file as the encoder's raw YUV;
// *width and *height are its size. False with *error set.
bool WritePicture(const std::string& jpeg, const PhotoFacts& facts, platform::HeldFile* file,
                  Pixels* pixels, int* width, int* height, std::string* error) {
  std::unique_ptr<void, TurboJpegCloser> decoder(tjInitDecompress());
  const auto* bytes = reinterpret_cast<const unsigned char*>(jpeg.data());
  auto size = static_cast<unsigned long>(jpeg.size());
  int w = 0, h = 0, subsampling = 0, colours = 0;
  if (!decoder ||
      tjDecompressHeader3(decoder.get(), bytes, size, &w, &h, &subsampling, &colours) != 0) {
    *error = tjGetErrorStr2(decoder.get());
    return false;
  }
  if (w > kMostSide || h > kMostSide) {
    *error = "larger than a WebP file can be";
    return false;
  }
  size_t count = size_t{1} * w * h;
  uint8_t* rgb = Room(&pixels->rgb, 3 * count);
  // A warning (a file cut short, say) still gives the pixels the encoder
  // would have read.
  if (tjDecompress2(decoder.get(), bytes, size, rgb, w, 0, h, TJPF_RGB, 0) != 0 &&
      tjGetErrorCode(decoder.get()) != TJERR_WARNING) {
    *error = tjGetErrorStr2(decoder.get());
    return false;
  }
  if (NeedsConverting(facts.profile) && !ConvertToSrgb(facts.profile, rgb, count)) {
    *error = "its colour profile cannot be used";
    return false;
  }
  Planes stored = TurboJpegPlanes(w, h);
  stored.Place(Room(&pixels->stored, stored.Size()));
  std::unique_ptr<void, TurboJpegCloser> encoder(tjInitCompress());
  if (!encoder || tjEncodeYUVPlanes(encoder.get(), rgb, w, 0, h, TJPF_RGB, stored.starts,
                                    stored.widths, TJSAMP_420, 0) != 0) {
    *error = tjGetErrorStr2(encoder.get());
    return false;
  }
  *width = SwapsSides(facts.orientation) ? h : w;
  *height = SwapsSides(facts.orientation) ? w : h;
  Planes shown = EncoderPlanes(*width, *height);
  shown.Place(Room(&pixels->shown, shown.Size()));
  // What TurboJPEG padded its planes with stays out of the picture.
  const Planes image = EncoderPlanes(w, h);
  for (int plane = 0; plane < 3; ++plane) {
    TurnPlane(stored.starts[plane], stored.widths[plane], image.widths[plane], image.heights[plane],
              facts.orientation, plane == 0 ? kVideoLevels.luma : kVideoLevels.chroma,
              shown.starts[plane]);
  }
  return file->Write(reinterpret_cast<char*>(shown.starts[0]), shown.Size(), error);
}

constexpr VideoLevels MakeVideoLevels() noexcept {
  VideoLevels levels{};
  for (int level = 0; level < 256; ++level) {
    levels.luma[level] = static_cast<uint8_t>(16 + (level * 219 + 127) / 255);
    // Symmetric around 128, rounded half away from it.
    int from_middle = level - 128, sign = from_middle < 0 ? -1 : 1;
    levels.chroma[level] =
        static_cast<uint8_t>(128 + sign * ((sign * from_middle * 224 + 127) / 255));
  }
  return levels;
}

}  // namespace

const VideoLevels kVideoLevels = MakeVideoLevels();

std::vector<std::string> ReadingOf(const Picture& picture) {
  return {"-s", std::to_string(picture.width), std::to_string(picture.height), picture.path};
}

PhotoFacts FactsOf(const std::string& path) {
  std::string head = platform::ReadRegularStart(path, kPhotoHeadBytes);
  PhotoFacts png = PngFactsOf(head);
  return png.png ? png : JpegFactsOf(head);
}

bool NeedsPicture(const PhotoFacts& facts) {
  return !facts.png && (facts.orientation != 1 || NeedsConverting(facts.profile));
}

bool KeepsProfile(const PhotoFacts& facts) { return facts.png && NeedsConverting(facts.profile); }

bool MadeDifferently(const PhotoFacts& facts) { return NeedsPicture(facts) || KeepsProfile(facts); }

Picture MakePicture(const std::string& path, const PhotoFacts& facts, const std::string& stem) {
  Picture picture;
  picture.path = stem + kPictureSuffix;
  auto file = std::make_shared<platform::HeldFile>();
  if (!file->Make(picture.path, &picture.error)) return picture;
  std::unique_ptr<Pixels> pixels = TakePixels();
  if (WritePicture(platform::ReadRegularStart(path, platform::VersionOf(path).size), facts,
                   file.get(), pixels.get(), &picture.width, &picture.height, &picture.error)) {
    picture.file = file;
  }
  GiveBack(std::move(pixels));
  return picture;
}

std::string PictureStem(const std::string& record, int number) {
  return record + "." + std::to_string(platform::ProcessId()) + "." + std::to_string(number);
}

bool IsPictureName(const std::string& name, const std::string& record_name) {
  // Those of earlier versions, which made JPEG pictures, too.
  for (const std::string suffix : {kPictureSuffix, ".jpg"}) {
    if (name.size() < record_name.size() + 4 + suffix.size() ||
        name.compare(0, record_name.size() + 1, record_name + ".") != 0 ||
        name.compare(name.size() - suffix.size(), suffix.size(), suffix) != 0) {
      continue;
    }
    std::string numbers =
        name.substr(record_name.size() + 1, name.size() - record_name.size() - 1 - suffix.size());
    size_t dot = numbers.find('.');
    return dot != std::string::npos && IsDigits(numbers.substr(0, dot)) &&
           IsDigits(numbers.substr(dot + 1));
  }
  return false;
}

void RemoveLeftPictures(const Source& source) {
  std::string record = RecordPath(source);
  size_t split = record.find_last_of(platform::kSeparator);
  std::string folder = record.substr(0, split), record_name = record.substr(split + 1);
  std::vector<std::string> names;
  std::string error;
  if (!platform::ListFolder(folder, &names, &error)) return;
  for (const std::string& name : names) {
    if (IsPictureName(name, record_name)) platform::RemoveUnheld(platform::JoinPath(folder, name));
  }
}
