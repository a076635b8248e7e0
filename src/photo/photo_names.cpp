/*
 * Tells raw photos and XMP sidecars by the last suffix of their names. The tests on whole names go
 * through LastSuffix, whose result is already small, so suffixes are compared exactly.
 */
#include "photo_names.h"

#include <algorithm>
#include <string_view>

std::string Lowered(std::string name) {
  std::transform(name.begin(), name.end(), name.begin(),
                 [](unsigned char c) { return c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c; });
  return name;
}

std::string LastSuffix(const std::string& name) {
  size_t dot = name.rfind('.');
  // The dot stays in the suffix: "IMG_1.CR2" gives ".cr2", and a name that ends in a dot gives
  // ".".
  return dot == std::string::npos ? "" : Lowered(name.substr(dot));
}

bool IsRawSuffix(const std::string& suffix) {
  // Each a dot and three characters: a name's is looked at for every photo.
  static const std::string_view kRaws[] = {
      ".dng", ".cr2", ".cr3", ".crw", ".nef", ".nrw", ".arw", ".sr2", ".srf", ".raf",
      ".orf", ".rw2", ".rwl", ".raw", ".pef", ".srw", ".3fr", ".fff", ".iiq", ".erf",
      ".mrw", ".mos", ".mef", ".x3f", ".kdc", ".dcr", ".dcs", ".k25", ".gpr", ".cap"};
  if (suffix.size() != 4) return false;
  return std::any_of(std::begin(kRaws), std::end(kRaws),
                     [&suffix](std::string_view raw) { return suffix == raw; });
}

bool IsRawName(const std::string& name) { return IsRawSuffix(LastSuffix(name)); }

bool IsSidecarName(const std::string& name) { return LastSuffix(name) == ".xmp"; }

std::vector<std::string> SidecarNamesOf(const std::string& name) {
  const std::string lowered = Lowered(name);
  const size_t dot = lowered.rfind('.');
  // Without a dot there is no suffix to take off, so one name is given. Otherwise "IMG_1.CR2"
  // gives "img_1.cr2.xmp", then "img_1.xmp".
  if (dot == std::string::npos) return {lowered + ".xmp"};
  return {lowered + ".xmp", lowered.substr(0, dot) + ".xmp"};
}
