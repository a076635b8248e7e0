#include "raw_decoder.h"

#include <algorithm>
#include <cstdint>
#include <ctime>
#include <functional>
#include <memory>
#include <mutex>

#include "colour.h"
#include "developing_share.h"
#include "exif_copy.h"
#include "jpeg_decoder.h"
#include "raw_library.h"
#include "tiff_preview.h"
#include "upright.h"

namespace {

// LibRaw's data for one raw, closed with it.
struct Closer {
  const RawLibrary* library;
  void operator()(libraw_data_t* data) const { library->libraw_close(data); }
};
using RawData = std::unique_ptr<libraw_data_t, Closer>;

std::string Reason(const RawLibrary& library, int status) {
  return std::string("LibRaw: ") + library.libraw_strerror(status);
}

// Where LibRaw reads past the end of a raw cut short, or meets data it
// cannot decode, it says so here, instead of on the run's console, and
// fills in the rest itself: data is a bool, set.
void NoteDataError(void* data, const char* /*file*/, int /*offset*/) {
  *static_cast<bool*>(data) = true;
}
void IgnoreDataError(void* /*data*/, const char* /*file*/, int /*offset*/) {}

// LibRaw, started and set to leave a raw stored as its sensor sees it: the
// turn is applied once, with the others. A data error sets *data_error
// (which must outlive it), where given. None with *error set.
RawData Start(const RawLibrary& library, std::string* error, bool* data_error = nullptr) {
  RawData libraw(library.libraw_init(0), Closer{&library});
  if (!libraw) {
    *error = "cannot start LibRaw";
    return nullptr;
  }
  if (data_error != nullptr) {
    library.libraw_set_dataerror_handler(libraw.get(), NoteDataError, data_error);
  } else {
    library.libraw_set_dataerror_handler(libraw.get(), IgnoreDataError, nullptr);
  }
  libraw->params.user_flip = 0;
  libraw->params.max_raw_memory_mb = static_cast<unsigned>(kMostDevelopingBytes >> 20);
  return libraw;
}

// How LibRaw opens a raw: on its whole file in memory, or by its name.
using RawOpener = std::function<int(libraw_data_t*)>;

// Opens raw, the whole file in memory, which must outlive what opens it.
RawOpener InMemory(const RawLibrary& library, const std::string& raw) {
  return [&library, &raw](libraw_data_t* libraw) {
    return library.libraw_open_buffer(libraw, const_cast<char*>(raw.data()), raw.size());
  };
}

// LibRaw, as Start makes it, opened as open says.
RawData Open(const RawLibrary& library, const RawOpener& open, std::string* error,
             bool* data_error = nullptr) {
  RawData libraw = Start(library, error, data_error);
  if (!libraw) return nullptr;
  int status = open(libraw.get());
  if (status != LIBRAW_SUCCESS) {
    *error = Reason(library, status);
    return nullptr;
  }
  return libraw;
}

// The size that LibRaw develops raw at, as stored; {0, 0} when it cannot.
Size DevelopedSize(const RawLibrary& library, const RawOpener& raw) {
  std::string error;
  RawData libraw = Open(library, raw, &error);
  if (!libraw || library.libraw_adjust_sizes_info_only(libraw.get()) != LIBRAW_SUCCESS) return {};
  return {libraw->sizes.iwidth, libraw->sizes.iheight};
}

// The preview's JPEG file: "" where there is none, one of another kind, or
// one that does not end as a JPEG does.
std::string PreviewOf(const RawLibrary& library, libraw_data_t* libraw) {
  if (library.libraw_unpack_thumb(libraw) != LIBRAW_SUCCESS) return "";
  const libraw_thumbnail_t& thumbnail = libraw->thumbnail;
  if (thumbnail.tformat != LIBRAW_THUMBNAIL_JPEG || thumbnail.thumb == nullptr) return "";
  std::string preview(thumbnail.thumb, thumbnail.tlength);
  const size_t tail = std::min(preview.size(), kJpegTailBytes);
  return EndsJpeg(preview.substr(preview.size() - tail)) ? preview : "";
}

// A time LibRaw made of the raw's own with mktime, back as EXIF writes it.
std::string TimeText(time_t taken) {
  if (taken <= 0) return "";
  static std::mutex local_time_mutex;  // localtime's result is shared
  std::lock_guard<std::mutex> lock(local_time_mutex);
  // cppcheck-suppress localtimeCalled
  const std::tm* local = std::localtime(&taken);
  char text[32];
  if (local == nullptr || std::strftime(text, sizeof text, "%Y:%m:%d %H:%M:%S", local) == 0) {
    return "";
  }
  return text;
}

std::string ExifOf(const libraw_data_t& data) {
  CameraFacts camera;
  camera.make = data.idata.make;
  camera.model = data.idata.model;
  camera.lens_make = data.lens.LensMake;
  camera.lens = data.lens.Lens;
  camera.artist = data.other.artist;
  camera.description = data.other.desc;
  camera.taken = TimeText(data.other.timestamp);
  camera.exposure = data.other.shutter;
  camera.f_number = data.other.aperture;
  camera.focal_length = data.other.focal_len;
  camera.iso = data.other.iso_speed;
  const libraw_gps_info_t& gps = data.other.parsed_gps;
  camera.located = gps.gpsparsed != 0;
  std::copy(std::begin(gps.latitude), std::end(gps.latitude), std::begin(camera.latitude));
  std::copy(std::begin(gps.longitude), std::end(gps.longitude), std::begin(camera.longitude));
  camera.latitude_ref = gps.latref;
  camera.longitude_ref = gps.longref;
  camera.altitude = gps.altitude;
  camera.below_sea = gps.altref == 1;
  return ExifOfCamera(camera);
}

// What developing a raw at size takes: its file where it is held in
// memory, file_bytes, LibRaw's raw samples (16 bits each, four of them a
// pixel where the raw has no mosaic) and its image of four 16-bit samples a
// pixel, then the 8-bit RGB it gives. Its raw samples and image are freed
// before that is copied here, and the file once it is developed.
uint64_t DevelopingBytes(uint64_t file_bytes, const libraw_data_t& libraw, Size size) {
  const libraw_image_sizes_t& sizes = libraw.sizes;
  const uint64_t samples = libraw.idata.filters != 0 ? 2 : 8;
  return file_bytes + samples * sizes.raw_width * sizes.raw_height +
         uint64_t{8 + 3} * size.width * size.height;
}

// Whether raw ends before its preview, which LibRaw finds past its end:
// it was cut short after its header, as a transfer that stopped leaves it.
bool EndsBeforeItsPreview(const RawLibrary& library, const RawOpener& raw) {
  std::string error;
  RawData libraw = Open(library, raw, &error);
  return libraw && library.libraw_unpack_thumb(libraw.get()) == LIBRAW_IO_ERROR;
}

// What a raw's development is given: how LibRaw opens it, the bytes of
// its file held in memory, and what lets them go once LibRaw has read all
// it needs of them.
struct RawFile {
  RawOpener open;
  uint64_t held_bytes;
  std::function<void()> let_go;
};

// Develops raw as DecodeRaw says, half_size or whole, LibRaw taking
// threads of its own beside the picture's.
bool Develop(const RawLibrary& library, const RawFile& raw, bool half_size, int threads,
             Bytes* room, Image* image, std::string* error) {
  bool data_error = false;
  RawData libraw = Open(library, raw.open, error, &data_error);
  if (!libraw) return false;
  const Size photo = DevelopedSize(library, raw.open);
  const Size size = half_size ? Size{(photo.width + 1) / 2, (photo.height + 1) / 2} : photo;
  const uint64_t bytes = DevelopingBytes(raw.held_bytes, *libraw, size);
  if (sizeof(void*) < 8 && bytes > kMostDevelopingBytes) {
    *error = "too large for this 32-bit program's memory";
    return false;
  }
  image->orientation = OrientationOfFlip(libraw->sizes.flip);
  libraw_output_params_t& params = libraw->params;
  params.half_size = half_size ? 1 : 0;
  params.use_camera_wb = 1;
  params.output_color = 1;  // sRGB
  params.output_bps = 8;
  DevelopingShare share(bytes);
  // Pictures are made on as many threads as there are processors to use:
  // LibRaw's own OpenMP threads, as many again for each, would only
  // contend. Those idle when the picture was begun are its own.
  if (library.omp_set_num_threads != nullptr) library.omp_set_num_threads(1 + threads);
  int status = library.libraw_unpack(libraw.get());
  if (status == LIBRAW_SUCCESS) status = library.libraw_dcraw_process(libraw.get());
  if (status != LIBRAW_SUCCESS) {
    *error = Reason(library, status);
    return false;
  }
  // Read whole now (a Phase One's corrections are read from it as it is
  // processed): the file goes before the RGB is made.
  image->cut_short = data_error || EndsBeforeItsPreview(library, raw.open);
  library.libraw_recycle_datastream(libraw.get());
  raw.let_go();
  libraw_processed_image_t* made = library.libraw_dcraw_make_mem_image(libraw.get(), &status);
  std::unique_ptr<libraw_processed_image_t, decltype(library.libraw_dcraw_clear_mem)> developed(
      made, library.libraw_dcraw_clear_mem);
  if (status != LIBRAW_SUCCESS || !developed) {
    *error = Reason(library, status);
    return false;
  }
  // Its raw samples and image, the most of its memory, before the copy.
  library.libraw_recycle(libraw.get());
  const int colours = developed->colors;
  if (developed->type != LIBRAW_IMAGE_BITMAP || developed->bits != 8 ||
      (colours != 1 && colours != 3) || developed->width > kMostSide ||
      developed->height > kMostSide) {
    *error = "LibRaw gave no pixels of 8 bits";
    return false;
  }
  image->width = developed->width;
  image->height = developed->height;
  image->photo_width = photo.width;
  image->photo_height = photo.height;
  image->channels = 3;
  const size_t count = size_t{1} * image->width * image->height;
  image->pixels = Room(room, count * 3);
  if (colours == 3) {
    std::copy(developed->data, developed->data + count * 3, image->pixels);
    return true;
  }
  // A monochrome camera's grey.
  for (size_t i = 0; i < count; ++i) std::fill_n(image->pixels + 3 * i, 3, developed->data[i]);
  return true;
}

// Decodes the JPEG preview of the raw LibRaw has open, as DecodeRaw says,
// at most its own size; false where it has none, or one that is no whole
// JPEG.
bool DecodeOpenPreview(const RawLibrary& library, libraw_data_t* libraw, int max_side,
                       bool planes_taken, Bytes* room, Image* image) {
  std::string error;
  const std::string preview = PreviewOf(library, libraw);
  if (preview.empty() || !DecodeJpeg(preview, max_side, planes_taken, room, image, &error)) {
    *image = Image{};
    return false;
  }
  // One whose sides run the other way than the raw's is stored turned.
  const Size stored{libraw->sizes.iwidth, libraw->sizes.iheight};
  const bool turned = IsPreviewTurned({image->photo_width, image->photo_height}, stored);
  image->orientation = turned ? 1 : OrientationOfFlip(libraw->sizes.flip);
  return true;
}

// The same of the raw that open opens.
bool DecodePreview(const RawLibrary& library, const RawOpener& open, int max_side,
                   bool planes_taken, Bytes* room, Image* image) {
  std::string error;
  RawData libraw = Open(library, open, &error);
  return libraw && DecodeOpenPreview(library, libraw.get(), max_side, planes_taken, room, image);
}

// Whether the preview decoded into image holds the copy the plan makes of
// the raw: its size, as the raw is stored, at least preview_least. Its
// photo size is then the raw's, whatever the camera embedded.
bool TakesPreview(const PhotoPlan& plan, Image* image) {
  const Size photo = plan.developed;
  const bool turned = IsPreviewTurned({image->photo_width, image->photo_height}, photo);
  const Size decoded = turned ? Size{image->photo_height, image->photo_width}
                              : Size{image->photo_width, image->photo_height};
  if (!Holds(decoded, plan.preview_least)) return false;
  image->photo_width = turned ? photo.height : photo.width;
  image->photo_height = turned ? photo.width : photo.height;
  return true;
}

// Whether the plan takes the raw's preview and it holds the copy, decoded
// into image; image is left empty where not.
bool DecodePlannedPreview(const RawLibrary& library, const RawOpener& open, const PhotoPlan& plan,
                          bool planes_taken, Bytes* room, Image* image) {
  if (plan.decoder == Decoder::kRawPreview &&
      DecodePreview(library, open, plan.max_side, planes_taken, room, image) &&
      TakesPreview(plan, image)) {
    return true;
  }
  *image = Image{};
  return false;
}

// Decodes raw's largest preview in place of its development, which failed
// for reason: LibRaw's, or where LibRaw has none to give (it cannot read
// the raw, or its preview is no JPEG) the largest that libtiff finds in a
// TIFF raw, or its thumbnail. Says so in image's stand_in; false with
// *error set to reason where it has none.
bool DecodeStandIn(const RawLibrary& library, const std::string& raw, int max_side,
                   bool planes_taken, const std::string& reason, Bytes* room, Image* image,
                   std::string* error) {
  *image = Image{};
  std::string kind = "preview";
  if (!DecodePreview(library, InMemory(library, raw), max_side, planes_taken, room, image) &&
      !(IsTiff(raw) && DecodeTiffPreview(raw, max_side, planes_taken, room, image, &kind))) {
    *error = reason;
    return false;
  }
  image->stand_in = "LibRaw cannot develop it (" + reason + "): its copy is its camera's " + kind +
                    " of " + std::to_string(image->photo_width) + "x" +
                    std::to_string(image->photo_height);
  return true;
}

}  // namespace

bool ReadRawFacts(const std::string& raw, PhotoFacts* facts, std::string* error) {
  const RawLibrary* library = LoadRaw(error);
  if (library == nullptr) return false;
  const RawOpener in_memory = InMemory(*library, raw);
  RawData libraw = Open(*library, in_memory, error);
  if (!libraw) return false;
  facts->format = PhotoFormat::kRaw;
  facts->orientation = OrientationOfFlip(libraw->sizes.flip);
  facts->exif = ExifOf(*libraw);
  if (libraw->idata.xmpdata != nullptr) {
    facts->xmp.assign(libraw->idata.xmpdata, libraw->idata.xmplen);
  }
  const Size developed = DevelopedSize(*library, in_memory);
  facts->width = developed.width;
  facts->height = developed.height;
  // The size its IFD gives the preview, where it does; else the preview's
  // own, where raw holds it.
  const libraw_thumbnail_t& thumbnail = libraw->thumbnail;
  if (thumbnail.tlength > 0 && thumbnail.twidth > 0 && thumbnail.theight > 0) {
    facts->preview = {thumbnail.twidth, thumbnail.theight};
  } else {
    const PhotoFacts preview = JpegFactsOf(PreviewOf(*library, libraw.get()));
    facts->preview = {preview.width, preview.height};
    facts->profile = preview.profile;
  }
  if (facts->profile.empty() && libraw->color.ExifColorSpace == LIBRAW_COLORSPACE_AdobeRGB) {
    facts->profile = AdobeRgbProfile();
  }
  return true;
}

bool DecodeRawFile(const std::string& path, const PhotoPlan& plan, bool planes_taken, Bytes* room,
                   Image* image) {
  std::string error;
  const RawLibrary* library = LoadRaw(&error);
  if (library == nullptr || library->libraw_open_file == nullptr) return false;
  const RawOpener by_name = [library, &path](libraw_data_t* libraw) {
    return library->libraw_open_file(libraw, path.c_str());
  };
  if (DecodePlannedPreview(*library, by_name, plan, planes_taken, room, image)) return true;
  const RawFile file{by_name, 0, [] {}};
  if (Develop(*library, file, plan.development == Decoder::kRawHalfSize, plan.decoding_threads,
              room, image, &error)) {
    return true;
  }
  *image = Image{};
  return false;
}

bool DecodeRaw(std::string raw, const PhotoPlan& plan, bool planes_taken, Bytes* room, Image* image,
               std::string* error) {
  const RawLibrary* library = LoadRaw(error);
  if (library == nullptr) return false;
  if (DecodePlannedPreview(*library, InMemory(*library, raw), plan, planes_taken, room, image)) {
    return true;
  }
  std::string reason;
  const RawFile file{InMemory(*library, raw), raw.size(), [&raw] { std::string().swap(raw); }};
  if (Develop(*library, file, plan.development == Decoder::kRawHalfSize, plan.decoding_threads,
              room, image, &reason)) {
    return true;
  }
  // Developed, and its RGB not made (no memory for it), the file gone with
  // it: nothing is left to read a preview from.
  if (raw.empty()) {
    *error = reason;
    return false;
  }
  // Not developed: its camera's own rendering is the copy there is.
  return DecodeStandIn(*library, raw, plan.max_side, planes_taken, reason, room, image, error);
}
