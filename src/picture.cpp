#include "picture.h"

#include <turbojpeg.h>

#include <memory>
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

}  // namespace

PhotoFacts FactsOf(const std::string& path) {
  return JpegFactsOf(platform::ReadRegularStart(path, kPhotoHeadBytes));
}

bool NeedsPicture(const PhotoFacts& facts) {
  return facts.orientation != 1 || NeedsConverting(facts.profile);
}

bool WritePicture(const std::string& path, const PhotoFacts& facts, const std::string& picture,
                  std::string* error) {
  platform::FileVersion version = platform::VersionOf(path);
  std::string jpeg = platform::ReadRegularStart(path, version.size);
  std::unique_ptr<void, TurboJpegCloser> decoder(tjInitDecompress());
  auto* bytes = reinterpret_cast<unsigned char*>(jpeg.data());
  auto size = static_cast<unsigned long>(jpeg.size());
  int width = 0, height = 0, subsampling = 0, colours = 0;
  if (!decoder ||
      tjDecompressHeader3(decoder.get(), bytes, size, &width, &height, &subsampling, &colours) != 0) {
    *error = tjGetErrorStr2(decoder.get());
    return false;
  }
  if (width > kMostSide || height > kMostSide) {
    *error = "larger than a WebP file can be";
    return false;
  }
  std::vector<uint8_t> stored(size_t{3} * width * height);
  // A warning (a file cut short, say) still gives the pixels the encoder
  // would have read.
  if (tjDecompress2(decoder.get(), bytes, size, stored.data(), width, 0, height, TJPF_RGB, 0) != 0 &&
      tjGetErrorCode(decoder.get()) != TJERR_WARNING) {
    *error = tjGetErrorStr2(decoder.get());
    return false;
  }
  jpeg = std::string();
  if (NeedsConverting(facts.profile) &&
      !ConvertToSrgb(facts.profile, stored.data(), stored.size() / 3)) {
    *error = "its colour profile cannot be used";
    return false;
  }
  std::vector<uint8_t> shown;
  if (facts.orientation != 1) {
    shown.resize(stored.size());
    TurnPixels(stored.data(), width, height, facts.orientation, shown.data());
    stored = std::vector<uint8_t>();
    if (SwapsSides(facts.orientation)) std::swap(width, height);
  } else {
    shown.swap(stored);
  }
  if (tjSaveImage(picture.c_str(), shown.data(), width, 0, height, TJPF_RGB, 0) != 0) {
    *error = tjGetErrorStr2(nullptr);
    return false;
  }
  return true;
}

std::string PicturePath(const std::string& record, int number) {
  return record + "." + std::to_string(platform::ProcessId()) + "." + std::to_string(number) +
         platform::kPictureSuffix;
}

bool IsPictureName(const std::string& name, const std::string& record_name) {
  std::string suffix = platform::kPictureSuffix;
  if (name.size() < record_name.size() + 4 + suffix.size() ||
      name.compare(0, record_name.size() + 1, record_name + ".") != 0 ||
      name.compare(name.size() - suffix.size(), suffix.size(), suffix) != 0) {
    return false;
  }
  std::string numbers = name.substr(record_name.size() + 1,
                                    name.size() - record_name.size() - 1 - suffix.size());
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
