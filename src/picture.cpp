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

// Room for bytes, never set to zero: the decoder and the turn fill what they
// take, and the encoder writes only what the picture needs of its worst
// case, so that no other page of it is ever touched.
struct Bytes {
  std::unique_ptr<uint8_t[]> data;
  size_t size = 0;
};

// The buffers of one picture: the photo's pixels as stored and as shown,
// and the picture encoded. Kept from one picture to the next, since a
// fresh block of megabytes costs a page fault for every few kB of it, and
// the threads that make pictures at once take those faults in turn.
struct Pixels {
  Bytes stored, shown, encoded;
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
  if (pixels->stored.size > kMostKept || pixels->shown.size > kMostKept ||
      pixels->encoded.size > kMostKept) {
    return;
  }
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

// The photo as shown, in sRGB, written into file as a JPEG. False with
// *error set.
bool WritePicture(const std::string& jpeg, const PhotoFacts& facts, platform::HeldFile* file,
                  Pixels* pixels, std::string* error) {
  std::unique_ptr<void, TurboJpegCloser> decoder(tjInitDecompress());
  const auto* bytes = reinterpret_cast<const unsigned char*>(jpeg.data());
  auto size = static_cast<unsigned long>(jpeg.size());
  int width = 0, height = 0, subsampling = 0, colours = 0;
  if (!decoder || tjDecompressHeader3(decoder.get(), bytes, size, &width, &height, &subsampling,
                                      &colours) != 0) {
    *error = tjGetErrorStr2(decoder.get());
    return false;
  }
  if (width > kMostSide || height > kMostSide) {
    *error = "larger than a WebP file can be";
    return false;
  }
  size_t count = size_t{1} * width * height;
  uint8_t* stored = Room(&pixels->stored, 3 * count);
  // A warning (a file cut short, say) still gives the pixels the encoder
  // would have read.
  if (tjDecompress2(decoder.get(), bytes, size, stored, width, 0, height, TJPF_RGB, 0) != 0 &&
      tjGetErrorCode(decoder.get()) != TJERR_WARNING) {
    *error = tjGetErrorStr2(decoder.get());
    return false;
  }
  if (NeedsConverting(facts.profile) && !ConvertToSrgb(facts.profile, stored, count)) {
    *error = "its colour profile cannot be used";
    return false;
  }
  uint8_t* shown = stored;
  if (facts.orientation != 1) {
    shown = Room(&pixels->shown, 3 * count);
    TurnPixels(stored, width, height, facts.orientation, shown);
    if (SwapsSides(facts.orientation)) std::swap(width, height);
  }
  std::unique_ptr<void, TurboJpegCloser> encoder(tjInitCompress());
  unsigned long most = tjBufSize(width, height, TJSAMP_420);
  unsigned char* encoded = Room(&pixels->encoded, most);
  unsigned long encoded_size = most;
  // The best quality at half the colour resolution, which is all a lossy
  // WebP file keeps: a fifth of the time of full colour, and a file the
  // size of the photo's, which the encoder decodes as fast.
  if (!encoder || tjCompress2(encoder.get(), shown, width, 0, height, TJPF_RGB, &encoded,
                              &encoded_size, TJSAMP_420, 100, TJFLAG_NOREALLOC) != 0) {
    *error = tjGetErrorStr2(encoder.get());
    return false;
  }
  return file->Write(reinterpret_cast<char*>(encoded), encoded_size, error);
}

}  // namespace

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
                   file.get(), pixels.get(), &picture.error)) {
    picture.file = file;
  }
  GiveBack(std::move(pixels));
  return picture;
}

std::string PictureStem(const std::string& record, int number) {
  return record + "." + std::to_string(platform::ProcessId()) + "." + std::to_string(number);
}

bool IsPictureName(const std::string& name, const std::string& record_name) {
  std::string suffix = kPictureSuffix;
  if (name.size() < record_name.size() + 4 + suffix.size() ||
      name.compare(0, record_name.size() + 1, record_name + ".") != 0 ||
      name.compare(name.size() - suffix.size(), suffix.size(), suffix) != 0) {
    return false;
  }
  std::string numbers =
      name.substr(record_name.size() + 1, name.size() - record_name.size() - 1 - suffix.size());
  size_t dot = numbers.find('.');
  return dot != std::string::npos && IsDigits(numbers.substr(0, dot)) &&
         IsDigits(numbers.substr(dot + 1));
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
