// Writes DNGs as the tests make them into a folder, the raw fuzzer's seeds
// beside the real raws: the ways a DNG stores its data, with a preview and
// a thumbnail (in IFD1, or as Adobe's converter writes them), turned, in
// Adobe RGB and with a location.
#include <fstream>
#include <iostream>
#include <string>

#include "photo_fixture.h"
#include "raw_fixture.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: raw_seeds FOLDER\n";
    return 2;
  }
  const std::string folder = argv[1];
  auto colour = [](int x, int y) { return Rgb{x * 4, y * 5, 128}; };
  const RawData data[] = {RawData::kMosaic, RawData::kLossyJpeg, RawData::kBrokenJpeg,
                          RawData::kJpegXl};
  for (int i = 0; i < 4; ++i) {
    DngShape shape;
    shape.colour = colour;
    shape.data = data[i];
    shape.orientation = 6;
    shape.preview = MakeJpeg(32, 24, colour);
    shape.thumbnail = MakeJpeg(16, 12, colour);
    shape.adobe_rgb = i == 1;
    shape.located = i == 2;
    shape.as_adobe_writes = i == 3;
    std::ofstream(folder + "/fixture-" + std::to_string(i) + ".dng", std::ios::binary)
        << MakeDng(shape);
  }
  return 0;
}
