#include "tiff_preview.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "copy_size.h"
#include "jpeg_decoder.h"
#include "tiff_library.h"

namespace {

// The file libtiff reads, in memory: its bytes and where it reads them.
struct MemoryFile {
  const std::string* bytes;
  uint64_t at = 0;
};

MemoryFile* FileOf(thandle_t handle) { return static_cast<MemoryFile*>(handle); }

tmsize_t Read(thandle_t handle, void* into, tmsize_t size) {
  MemoryFile* file = FileOf(handle);
  const uint64_t left = file->at < file->bytes->size() ? file->bytes->size() - file->at : 0;
  const auto count = static_cast<size_t>(std::min<uint64_t>(left, static_cast<uint64_t>(size)));
  std::memcpy(into, file->bytes->data() + file->at, count);
  file->at += count;
  return static_cast<tmsize_t>(count);
}

tmsize_t Write(thandle_t /*handle*/, void* /*from*/, tmsize_t /*size*/) { return 0; }

toff_t Seek(thandle_t handle, toff_t offset, int whence) {
  MemoryFile* file = FileOf(handle);
  if (whence == SEEK_CUR) offset += file->at;
  if (whence == SEEK_END) offset += file->bytes->size();
  file->at = offset;
  return offset;
}

int Close(thandle_t /*handle*/) { return 0; }

toff_t SizeOf(thandle_t handle) { return FileOf(handle)->bytes->size(); }

// libtiff reads its strips from the bytes themselves, not from copies.
int Map(thandle_t handle, void** base, toff_t* size) {
  *base = const_cast<char*>(FileOf(handle)->bytes->data());
  *size = FileOf(handle)->bytes->size();
  return 1;
}

void Unmap(thandle_t /*handle*/, void* /*base*/, toff_t /*size*/) {}

struct Closer {
  const TiffLibrary* library;
  void operator()(TIFF* tiff) const { library->TIFFClose(tiff); }
};
using Tiff = std::unique_ptr<TIFF, Closer>;

// How many IFDs and SubIFDs are looked at, at most: a raw has a handful.
const size_t kMostDirectories = 64;

// A picture of a directory that a copy can be made of.
struct Picture {
  uint64_t directory = 0;  // its offset
  uint32_t width = 0, height = 0;
  uint64_t Area() const { return uint64_t{width} * height; }
};

// The directories of tiff: IFD0 and the IFDs after it, and their SubIFDs.
std::vector<uint64_t> DirectoriesOf(const TiffLibrary& library, TIFF* tiff) {
  std::vector<uint64_t> directories;
  do {
    directories.push_back(library.TIFFCurrentDirOffset(tiff));
    uint16_t count = 0;
    uint64_t* subifds = nullptr;
    if (library.TIFFGetField(tiff, TIFFTAG_SUBIFD, &count, &subifds) != 0 && subifds != nullptr) {
      directories.insert(directories.end(), subifds, subifds + count);
    }
  } while (directories.size() < kMostDirectories && library.TIFFReadDirectory(tiff) != 0);
  if (directories.size() > kMostDirectories) directories.resize(kMostDirectories);
  return directories;
}

// The current directory's picture, as a JPEG in one strip (jpeg) or as
// uncompressed 8-bit RGB, whose bytes a file of file_size can hold; false
// for any other.
bool PictureOf(const TiffLibrary& library, TIFF* tiff, bool jpeg, uint64_t file_size,
               Picture* picture) {
  uint16_t compression = 0, photometric = 0, samples = 0, bits = 0, planar = PLANARCONFIG_CONTIG;
  uint32_t width = 0, height = 0;
  if (library.TIFFGetField(tiff, TIFFTAG_COMPRESSION, &compression) == 0 ||
      library.TIFFGetField(tiff, TIFFTAG_IMAGEWIDTH, &width) == 0 ||
      library.TIFFGetField(tiff, TIFFTAG_IMAGELENGTH, &height) == 0 || width == 0 || height == 0 ||
      width > kMostSide || height > kMostSide) {
    return false;
  }
  library.TIFFGetField(tiff, TIFFTAG_PHOTOMETRIC, &photometric);
  library.TIFFGetField(tiff, TIFFTAG_SAMPLESPERPIXEL, &samples);
  library.TIFFGetField(tiff, TIFFTAG_BITSPERSAMPLE, &bits);
  library.TIFFGetField(tiff, TIFFTAG_PLANARCONFIG, &planar);
  const bool fits = jpeg ? compression == COMPRESSION_JPEG && library.TIFFIsTiled(tiff) == 0 &&
                               library.TIFFNumberOfStrips(tiff) == 1
                         : compression == COMPRESSION_NONE && photometric == PHOTOMETRIC_RGB &&
                               samples == 3 && bits == 8 && planar == PLANARCONFIG_CONTIG;
  if (!fits || (!jpeg && uint64_t{width} * height * 3 > file_size)) return false;
  *picture = Picture{library.TIFFCurrentDirOffset(tiff), width, height};
  return true;
}

// The largest picture of its kind among directories; none of area 0.
Picture LargestOf(const TiffLibrary& library, TIFF* tiff, const std::vector<uint64_t>& directories,
                  bool jpeg, uint64_t file_size) {
  Picture largest;
  for (uint64_t directory : directories) {
    Picture picture;
    if (library.TIFFSetSubDirectory(tiff, directory) != 0 &&
        PictureOf(library, tiff, jpeg, file_size, &picture) && picture.Area() > largest.Area()) {
      largest = picture;
    }
  }
  return largest;
}

// The JPEG file that the strip of the current directory holds, whole, as
// DNG keeps its previews; "" where it cannot be read.
std::string JpegOfStrip(const TiffLibrary& library, TIFF* tiff, size_t file_size) {
  uint64_t* counts = nullptr;
  if (library.TIFFGetField(tiff, TIFFTAG_STRIPBYTECOUNTS, &counts) == 0 || counts == nullptr ||
      counts[0] == 0 || counts[0] > file_size) {
    return "";
  }
  std::string jpeg(static_cast<size_t>(counts[0]), '\0');
  const tmsize_t read =
      library.TIFFReadRawStrip(tiff, 0, jpeg.data(), static_cast<tmsize_t>(jpeg.size()));
  if (read <= 0) return "";
  jpeg.resize(static_cast<size_t>(read));
  return jpeg;
}

// The current directory's RGB rows, as stored, into *image: libtiff's
// RGBA reading would apply some of IFD0's orientation itself.
bool DecodeRgb(const TiffLibrary& library, TIFF* tiff, const Picture& picture, Bytes* room,
               Image* image) {
  const size_t row = size_t{picture.width} * 3;
  if (library.TIFFScanlineSize(tiff) != static_cast<tmsize_t>(row)) return false;
  image->width = image->photo_width = static_cast<int>(picture.width);
  image->height = image->photo_height = static_cast<int>(picture.height);
  image->channels = 3;
  image->pixels = Room(room, row * picture.height);
  for (uint32_t y = 0; y < picture.height; ++y) {
    if (library.TIFFReadScanline(tiff, image->pixels + row * y, y, 0) != 1) return false;
  }
  return true;
}

}  // namespace

bool DecodeTiffPreview(const std::string& tiff_file, int max_side, bool planes_taken, Bytes* room,
                       Image* image, std::string* kind) {
  std::string error;
  const TiffLibrary* library = LoadTiff(&error);
  if (library == nullptr) return false;
  MemoryFile file{&tiff_file};
  Tiff tiff(
      library->TIFFClientOpen("raw", "r", &file, Read, Write, Seek, Close, SizeOf, Map, Unmap),
      Closer{library});
  if (!tiff) return false;
  uint16_t orientation = 1;
  library->TIFFGetField(tiff.get(), TIFFTAG_ORIENTATION, &orientation);
  const std::vector<uint64_t> directories = DirectoriesOf(*library, tiff.get());
  *image = Image{};
  const Picture preview = LargestOf(*library, tiff.get(), directories, true, tiff_file.size());
  if (preview.Area() > 0 && library->TIFFSetSubDirectory(tiff.get(), preview.directory) != 0 &&
      DecodeJpeg(JpegOfStrip(*library, tiff.get(), tiff_file.size()), max_side, planes_taken, room,
                 image, &error)) {
    *kind = "preview";
  } else {
    *image = Image{};
    const Picture thumbnail = LargestOf(*library, tiff.get(), directories, false, tiff_file.size());
    if (thumbnail.Area() == 0 ||
        library->TIFFSetSubDirectory(tiff.get(), thumbnail.directory) == 0 ||
        !DecodeRgb(*library, tiff.get(), thumbnail, room, image)) {
      *image = Image{};
      return false;
    }
    *kind = "thumbnail";
  }
  image->orientation = orientation >= 1 && orientation <= 8 ? orientation : 1;
  return true;
}
