#include "picture.h"

#include <turbojpeg.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <mutex>
#include <new>
#include <utility>
#include <vector>

#include "colour.h"
#include "files.h"
#include "heif_decoder.h"
#include "image.h"
#include "jpeg_decoder.h"
#include "low_pass.h"
#include "photo_names.h"
#include "png_writer.h"
#include "processes.h"
#include "raw_decoder.h"
#include "scale.h"
#include "turbojpeg_handle.h"
#include "upright.h"

namespace {

bool IsDigits(const std::string& text) {
  return !text.empty() && text.find_first_not_of("0123456789") == std::string::npos;
}

// The buffers of one picture: the photo's pixels, their planes as stored,
// and the planes as shown. Kept from one picture to the next, since a
// fresh block of megabytes costs a page fault for every few kB of it, and
// the threads that make pictures at once take those faults in turn.
struct Pixels {
  Bytes rgb, stored, shown;
  Bytes converted;  // a CMYK photo's pixels in sRGB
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

// The decoder that plan names, on the whole file at path.
bool Decode(const std::string& path, const PhotoPlan& plan, Bytes* room, Image* image,
            std::string* error) {
  const platform::FileVersion version = platform::VersionOf(path);
  const bool planes_taken = plan.colour == ColourChange::kNone;
  // A raw's preview is a tenth of its file, or less, and its development
  // reads the file once, holding none of it: where LibRaw can, it reads
  // the file itself. Only a regular file: a pipe would hold it.
  const bool raw = plan.decoder == Decoder::kRawPreview || plan.decoder == Decoder::kRawHalfSize ||
                   plan.decoder == Decoder::kRawDeveloped;
  if (raw && version.regular && DecodeRawFile(path, plan, planes_taken, room, image)) return true;
  std::string photo = platform::ReadRegularStart(path, version.size);
  switch (plan.decoder) {
    case Decoder::kHeif:
      return DecodeHeif(photo, plan.decoding_threads, room, image, error);
    case Decoder::kRawPreview:
    case Decoder::kRawHalfSize:
    case Decoder::kRawDeveloped:
      return DecodeRaw(std::move(photo), plan, planes_taken, room, image, error);
    default:
      return DecodeJpeg(photo, plan.max_side, planes_taken, room, image, error);
  }
}

// A CMYK image's inks made sRGB, through the photo's profile or the
// system's CMYK one, in pixels' room.
bool FromCmyk(const PhotoPlan& plan, Pixels* pixels, Image* image, std::string* error) {
  std::string profile = plan.colour == ColourChange::kFromCmyk ? plan.profile : "";
  const std::string system_profile = platform::CmykProfilePath();
  if (profile.empty()) {
    profile = platform::ReadRegularStart(system_profile, platform::VersionOf(system_profile).size);
  }
  const size_t count = size_t{1} * image->width * image->height;
  uint8_t* rgb = Room(&pixels->converted, count * 3);
  if (!ConvertCmykToSrgb(profile, plan.inverted, image->pixels, count, rgb)) {
    *error = plan.profile.empty() ? "no CMYK profile to show it in at '" + system_profile + "'"
                                  : "its CMYK profile cannot be used";
    return false;
  }
  image->pixels = rgb;
  image->channels = 3;
  image->cmyk = false;
  return true;
}

}  // namespace

// A made picture's pixels, in the buffers they were made in, which go back
// once the encoder has read them.
struct PicturePixels {
  std::unique_ptr<Pixels> buffers = TakePixels();
  const uint8_t* planes = nullptr;  // raw YUV, planes_size bytes of them
  size_t planes_size = 0;
  Image shown;  // or the RGB or RGBA pixels of a PNG file

  PicturePixels() = default;
  PicturePixels(const PicturePixels&) = delete;
  PicturePixels& operator=(const PicturePixels&) = delete;
  ~PicturePixels() { GiveBack(std::move(buffers)); }
};

namespace {

// Lets go of the buffers of pixels that planes are not in: a picture waits
// in memory for its encoder's slot, as many as the bound of them.
void KeepOnly(const uint8_t* planes, Pixels* pixels) {
  const std::less<const uint8_t*> before;
  for (Bytes* bytes : {&pixels->rgb, &pixels->stored, &pixels->shown, &pixels->converted}) {
    const uint8_t* start = bytes->data.get();
    if (before(planes, start) || !before(planes, start + bytes->size)) *bytes = Bytes();
  }
}

// An RGB image, or one of planes already, turned by orientation into made's
// buffers as the encoder's raw YUV.
bool MakeYuv(const Image& image, int orientation, Size copy, PicturePixels* made,
             std::string* error) {
  Pixels* pixels = made->buffers.get();
  const int w = image.width, h = image.height;
  Planes stored = image.yuv ? EncoderPlanes(w, h) : TurboJpegPlanes(w, h);
  if (image.yuv) {
    stored.Place(image.pixels);
  } else {
    stored.Place(Room(&pixels->stored, stored.Size()));
    TurboJpeg encoder(tjInitCompress());
    if (!encoder || tjEncodeYUVPlanes(encoder.get(), image.pixels, w, 0, h, TJPF_RGB, stored.starts,
                                      stored.widths, TJSAMP_420, 0) != 0) {
      *error = tjGetErrorStr2(encoder.get());
      return false;
    }
  }
  // Scaled as stored, and turned once it is the copy's size: a turn moves
  // each sample, and the copy has a fraction of them.
  const bool swaps = SwapsSides(orientation);
  const Size stored_copy = swaps ? Size{copy.height, copy.width} : copy;
  // What TurboJPEG padded its planes with stays out of the picture.
  Planes kept_planes = EncoderPlanes(w, h);
  Planes turned_from = stored;
  if (stored_copy != Size{w, h}) {
    for (int plane = 0; plane < 3; ++plane) {
      // The colour's planes, half the size, are as much larger than theirs.
      LowPass(stored.starts[plane], stored.widths[plane], kept_planes.heights[plane], 1,
              LowPassWeight(w, stored_copy.width), LowPassWeight(h, stored_copy.height));
    }
    kept_planes = EncoderPlanes(stored_copy.width, stored_copy.height);
    turned_from = kept_planes;
    // In the room the stored planes are not in: the decoder's, once they
    // are made of its RGB.
    turned_from.Place(Room(image.yuv ? &pixels->stored : &pixels->rgb, kept_planes.Size()));
    if (!ScalePlanes(stored.starts, stored.widths, {w, h}, stored_copy, turned_from.starts[0])) {
      *error = "too large for this program's memory";
      return false;
    }
  }
  Planes shown = EncoderPlanes(copy.width, copy.height);
  shown.Place(Room(&pixels->shown, shown.Size()));
  for (int plane = 0; plane < 3; ++plane) {
    TurnPlane(turned_from.starts[plane], turned_from.widths[plane], kept_planes.widths[plane],
              kept_planes.heights[plane], orientation,
              plane == 0 ? kVideoLevels.luma : kVideoLevels.chroma, shown.starts[plane]);
  }
  made->planes = shown.starts[0];
  made->planes_size = shown.Size();
  return true;
}

// An RGB or RGBA image turned by orientation into made's buffers, for a
// PNG file.
void MakeRgb(const Image& image, int orientation, Size copy, PicturePixels* made) {
  Image shown = image;
  if (orientation != 1) {
    if (SwapsSides(orientation)) std::swap(shown.width, shown.height);
    shown.pixels =
        Room(&made->buffers->shown, size_t{1} * image.channels * image.width * image.height);
    TurnPixels(image.pixels, image.width, image.height, image.channels, orientation, shown.pixels);
  }
  LowPass(shown.pixels, shown.width, shown.height, shown.channels,
          LowPassWeight(shown.width, copy.width), LowPassWeight(shown.height, copy.height));
  made->shown = shown;
}

// The photo at path as shown, in sRGB, made in made's buffers.
bool MakeShown(const std::string& path, const PhotoPlan& plan, PicturePixels* made,
               Picture* picture) {
  Pixels* pixels = made->buffers.get();
  Image image;
  if (!Decode(path, plan, &pixels->rgb, &image, &picture->error)) return false;
  picture->exif = std::move(image.exif);
  picture->xmp = std::move(image.xmp);
  picture->cut_short = image.cut_short;
  picture->stand_in = std::move(image.stand_in);
  if (image.cmyk && !FromCmyk(plan, pixels, &image, &picture->error)) return false;
  // The plan knows a profile to be converted; a decoder's colours are
  // looked at now.
  if (plan.colour == ColourChange::kFromProfile) image.colours = ColourSpace{plan.profile};
  bool converts =
      plan.colour == ColourChange::kFromProfile ||
      (plan.colour == ColourChange::kAsDecoded && !image.yuv && NeedsConverting(image.colours));
  if (converts && !ConvertToSrgb(image.colours, image.pixels,
                                 size_t{1} * image.width * image.height, image.channels)) {
    picture->error = "its colour profile cannot be used";
    return false;
  }
  const int orientation = image.orientation != 0 ? image.orientation : plan.orientation;
  const bool swaps = SwapsSides(orientation);
  picture->width = swaps ? image.height : image.width;
  picture->height = swaps ? image.width : image.height;
  picture->photo = swaps ? Size{image.photo_height, image.photo_width}
                         : Size{image.photo_width, image.photo_height};
  picture->copy = CopySize(picture->photo, plan.max_side);
  picture->png = image.channels == 4 || picture->width > kMostSide || picture->height > kMostSide;
  if (picture->png) {
    MakeRgb(image, orientation, picture->copy, made);
    return true;
  }
  if (!MakeYuv(image, orientation, picture->copy, made, &picture->error)) return false;
  KeepOnly(made->planes, made->buffers.get());
  picture->width = picture->copy.width;
  picture->height = picture->copy.height;
  return true;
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

// cwebp takes the argument after "--" for its input, "-" for its standard
// input, and reads no option after it.
const char* const kReadingInput[2] = {"--", "-"};

std::vector<std::string> ReadingOf(const Picture& picture) {
  std::vector<std::string> reading;
  if (!picture.png) reading = {"-s", std::to_string(picture.width), std::to_string(picture.height)};
  if (picture.copy != Size{picture.width, picture.height}) {
    for (const std::string& arg : ResizingTo(picture.copy)) reading.push_back(arg);
  }
  return reading;
}

bool FeedPicture(const Picture& picture, const ByteSink& sink, std::string* error) {
  const PicturePixels& made = *picture.pixels;
  if (picture.png) return WritePng(made.shown, sink, error);
  return sink(reinterpret_cast<const char*>(made.planes), made.planes_size, error);
}

std::vector<std::string> ResizingTo(Size size) {
  if (size == Size{}) return {};
  return {"-resize", std::to_string(size.width), std::to_string(size.height)};
}

PhotoFacts FactsOf(const std::string& path) {
  size_t read = kPhotoHeadBytes;
  std::string head = platform::ReadRegularStart(path, read);
  PhotoFacts facts = PhotoFactsOf(head);
  // Read further only where the first read ends inside a JPEG's header,
  // and only while the file goes on.
  while (facts.header_unread && head.size() == read && read < kMostJpegHeaderBytes) {
    read = std::min(read * 4, kMostJpegHeaderBytes);
    head = platform::ReadRegularStart(path, read);
    facts = PhotoFactsOf(head);
  }
  // A name that says raw is LibRaw's alone, whatever its first bytes but
  // a photo's that another reader knows: LibRaw knows headerless raws by
  // their size.
  const bool named_raw = IsRawName(path);
  if (named_raw && facts.format == PhotoFormat::kOther) facts.format = PhotoFormat::kRaw;
  if (facts.format == PhotoFormat::kRaw) {
    std::string error;
    // Most raws say all of it in their first bytes, a TIFF that is no raw
    // too: it goes to the encoder, which reads TIFF, unless its name says
    // raw. Those others are read whole; LibRaw's reason for one it cannot
    // read is given when it is decoded.
    bool read_by_libraw = ReadRawFacts(head, &facts, &error);
    if (!read_by_libraw && head.size() == read && (named_raw || !IsTiff(head))) {
      read_by_libraw = ReadRawFacts(
          platform::ReadRegularStart(path, platform::VersionOf(path).size), &facts, &error);
    }
    if (!read_by_libraw && IsTiff(head) && !named_raw) facts.format = PhotoFormat::kOther;
    // Its copy, of a preview libtiff finds, keeps what its IFDs say.
    if (!read_by_libraw && IsTiff(head) && named_raw) facts.exif = ExifOfTiff(head);
  }
  if (facts.format == PhotoFormat::kJpeg) {
    facts.unended =
        !EndsJpeg(head.size() < read ? head : platform::ReadRegularEnd(path, kJpegTailBytes));
  }
  facts.other_colours = NeedsConverting(ColourSpace{facts.profile});
  return facts;
}

std::string SidecarXmpOf(const std::string& path, uint64_t size) {
  return platform::ReadRegularStart(
      path, static_cast<size_t>(std::min<uint64_t>(size, kMostXmpBytes + 1)));
}

Picture MakePicture(const std::string& path, const PhotoPlan& plan) {
  Picture picture;
  try {
    auto made = std::make_shared<PicturePixels>();
    if (MakeShown(path, plan, made.get(), &picture)) picture.pixels = std::move(made);
  } catch (const std::bad_alloc&) {
    // A 32-bit process runs out of room for a large photo's pixels.
    picture.pixels.reset();
    picture.error = "too large for this program's memory";
  }
  return picture;
}

bool IsPictureName(const std::string& name, const std::string& record_name) {
  for (const std::string suffix : {".yuv", ".png", ".jpg"}) {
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

void RemoveLeftPictures(const std::string& record) {
  size_t split = record.find_last_of(platform::kSeparator);
  std::string folder = record.substr(0, split), record_name = record.substr(split + 1);
  std::vector<std::string> names;
  std::string error;
  if (!platform::ListFolder(folder, &names, &error)) return;
  for (const std::string& name : names) {
    if (IsPictureName(name, record_name)) platform::RemoveUnheld(platform::JoinPath(folder, name));
  }
}
