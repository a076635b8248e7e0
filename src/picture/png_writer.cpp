/*
 * Turns an image's rows into a PNG byte stream, handed to the sink piece by piece: signature,
 * IHDR, IDAT chunks, IEND. WritePng runs one zlib stream across the rows, and WriteChunk frames
 * its output with length and checksum. The first failed write stops the rest.
 */
#include "png_writer.h"

#include <zlib.h>

#include <cstdint>
#include <vector>

namespace {

// Appends value with its highest byte first, as PNG wants it: 640 becomes 00 00 02 80.
void PutFour(uint32_t value, std::string* out) {
  for (int shift = 24; shift >= 0; shift -= 8) out->push_back(static_cast<char>(value >> shift));
}

bool WriteChunk(const char* type, const std::string& data, const ByteSink& sink,
                std::string* error) {
  std::string chunk;
  PutFour(static_cast<uint32_t>(data.size()), &chunk);
  chunk += type;
  chunk += data;
  // The checksum covers type and data but not the four length bytes, hence the offset of 4.
  uLong crc = crc32(0, reinterpret_cast<const Bytef*>(chunk.data() + 4),
                    static_cast<uInt>(chunk.size() - 4));
  PutFour(static_cast<uint32_t>(crc), &chunk);
  return sink(chunk.data(), chunk.size(), error);
}

}  // namespace

bool WritePng(const Image& image, const ByteSink& sink, std::string* error) {
  std::string header;
  PutFour(static_cast<uint32_t>(image.width), &header);
  PutFour(static_cast<uint32_t>(image.height), &header);
  // 8 bits, RGB or RGBA, deflate, no filter, no interlace.
  header += std::string(image.channels == 4 ? "\x08\x06" : "\x08\x02", 2);
  header += std::string("\x00\x00\x00", 3);
  if (!sink("\x89PNG\r\n\x1a\n", 8, error) || !WriteChunk("IHDR", header, sink, error)) {
    return false;
  }
  z_stream deflater = {};
  if (deflateInit(&deflater, Z_BEST_SPEED) != Z_OK) {
    *error = "cannot start zlib";
    return false;
  }
  // Row by row, each after its filter byte (none), into IDAT chunks of at
  // most a megabyte: no second copy of the pixels.
  const size_t row_bytes = size_t{1} * image.channels * image.width;
  // row[0] stays 0 as the filter byte: pixels are copied in from row[1] on.
  std::vector<uint8_t> row(row_bytes + 1, 0);
  std::string idat;
  const size_t kChunk = size_t{1} << 20;
  std::vector<char> out(kChunk);
  bool written = true;
  // One round past the last row, without input, makes zlib give out what it still holds.
  for (int y = 0; written && y <= image.height; ++y) {
    bool last = y == image.height;
    if (!last) std::copy(image.pixels + row_bytes * y, image.pixels + row_bytes * (y + 1), &row[1]);
    deflater.next_in = last ? nullptr : row.data();
    deflater.avail_in = last ? 0 : static_cast<uInt>(row.size());
    int status = Z_OK;
    // A full buffer may mean more output is waiting, so deflate runs again until it leaves room,
    // or in the last round until the stream ends.
    do {
      deflater.next_out = reinterpret_cast<Bytef*>(out.data());
      deflater.avail_out = static_cast<uInt>(out.size());
      status = deflate(&deflater, last ? Z_FINISH : Z_NO_FLUSH);
      idat.append(out.data(), out.size() - deflater.avail_out);
      if (idat.size() >= kChunk || (last && status == Z_STREAM_END)) {
        written = WriteChunk("IDAT", idat, sink, error);
        idat.clear();
      }
    } while (written && (deflater.avail_out == 0 || (last && status != Z_STREAM_END)));
  }
  deflateEnd(&deflater);
  return written && WriteChunk("IEND", "", sink, error);
}
