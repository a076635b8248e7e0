/*
 * Turns what an encoder wrote into the finished copy, and handles the names of the part files it
 * is written under. FinishCopy puts the metadata in through WithMetadata, then sets the time,
 * syncs and moves the part, stopping at the first step that fails. PartPath and IsPartName must
 * agree on the form of a name, since RemoveLeftParts picks what to remove by it.
 */
#include "finish.h"

#include <webp/mux.h>

#include <memory>
#include <vector>

#include "processes.h"

namespace {

const char kPartSuffix[] = ".part";
// What a part's name adds to the copy's: two dots, the numbers, the suffix.
const size_t kMostPartName = 255, kPartNameAdds = 1 + 1 + 10 + 1 + 10 + sizeof kPartSuffix - 1;

bool IsDigits(const std::string& text) {
  return !text.empty() && text.find_first_not_of("0123456789") == std::string::npos;
}

// The name cut to at most size bytes, never inside a UTF-8 character.
std::string CutName(const std::string& name, size_t size) {
  // Past this return name[size] exists: it is the first byte dropped, and while it continues a
  // character the cut moves back to that character's start.
  if (name.size() <= size) return name;
  while (size > 0 && (static_cast<unsigned char>(name[size]) & 0xC0) == 0x80) --size;
  return name.substr(0, size);
}

struct MuxDeleter {
  void operator()(WebPMux* mux) const { WebPMuxDelete(mux); }
};

}  // namespace

std::string PartPath(const std::string& copy, int number) {
  size_t split = copy.find_last_of(platform::kSeparator);
  std::string folder = copy.substr(0, split), name = copy.substr(split + 1);
  // Copy "a.webp", process 4321 and number 7 give ".a.webp.4321.7.part"; a copy's name over 227
  // bytes is cut to leave room for the rest.
  return platform::JoinPath(folder, "." + CutName(name, kMostPartName - kPartNameAdds) + "." +
                                        std::to_string(platform::ProcessId()) + "." +
                                        std::to_string(number) + kPartSuffix);
}

bool IsPartName(const std::string& name) {
  const size_t suffix = sizeof kPartSuffix - 1;
  // The shortest that passes is ".a.1.2.part", 11 bytes: a dot, one byte of name, two one-digit
  // numbers with their dots, and the suffix.
  if (name.size() < 1 + 1 + 4 + suffix || name[0] != '.' ||
      name.compare(name.size() - suffix, suffix, kPartSuffix) != 0) {
    return false;
  }
  std::string rest = name.substr(1, name.size() - 1 - suffix);
  size_t number = rest.rfind('.');
  // A dot at 0 has nothing before it, and number - 1 below would wrap round.
  if (number == std::string::npos || number == 0) return false;
  size_t process = rest.rfind('.', number - 1);
  return process != std::string::npos && process > 0 &&
         IsDigits(rest.substr(process + 1, number - process - 1)) &&
         IsDigits(rest.substr(number + 1));
}

void RemoveLeftParts(const std::string& folder) {
  std::vector<std::string> names;
  std::string error;
  if (!platform::ListEveryName(folder, &names, &error)) return;
  for (const std::string& name : names) {
    if (IsPartName(name)) platform::RemoveUnheld(platform::JoinPath(folder, name));
  }
}

std::string WithMetadata(const std::string& webp, const CopyMetadata& metadata,
                         std::string* error) {
  const WebPData image = {reinterpret_cast<const uint8_t*>(webp.data()), webp.size()};
  // The 0 makes the mux point into webp instead of copying it, as the chunks set below point into
  // metadata, so both must outlive the assembling.
  std::unique_ptr<WebPMux, MuxDeleter> mux(WebPMuxCreate(&image, 0));
  auto set = [&mux](const char* fourcc, const std::string& bytes) {
    const WebPData chunk = {reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()};
    // Empty metadata counts as set, so the image goes on without that chunk.
    return bytes.empty() || WebPMuxSetChunk(mux.get(), fourcc, &chunk, 0) == WEBP_MUX_OK;
  };
  WebPData made;
  WebPDataInit(&made);
  if (!mux || !set("EXIF", metadata.exif) || !set("XMP ", metadata.xmp) ||
      WebPMuxAssemble(mux.get(), &made) != WEBP_MUX_OK) {
    *error = "libwebp cannot read what the encoder wrote as a WebP file";
    return "";
  }
  // libwebp allocated these bytes, so they are copied out before they are cleared.
  std::string with(reinterpret_cast<const char*>(made.bytes), made.size);
  WebPDataClear(&made);
  return with;
}

std::string FinishCopy(platform::HeldFile* part, uint64_t* size, const CopyMetadata& metadata,
                       int64_t modified, const std::string& copy) {
  std::string error;
  if (!metadata.exif.empty() || !metadata.xmp.empty()) {
    std::string with =
        WithMetadata(platform::ReadRegularStart(part->path(), *size), metadata, &error);
    if (with.empty()) return error;
    if (!part->Rewrite(with, &error)) return "cannot write '" + part->path() + "': " + error;
    *size = with.size();
  }
  // Last, since every write moves the time.
  if (!part->SetModified(modified, &error)) {
    return "cannot set the time of '" + part->path() + "': " + error;
  }
  // --update keeps a dated copy without reading it: it must be whole.
  if (!part->Sync(&error)) return "cannot write '" + part->path() + "' to its disk: " + error;
  // Any earlier return leaves the name of the copy as it was.
  if (!part->MoveTo(copy, &error)) {
    return "cannot move '" + part->path() + "' to '" + copy + "': " + error;
  }
  return "";
}
