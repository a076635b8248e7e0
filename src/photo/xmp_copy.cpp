#include "xmp_copy.h"

#include <exiv2/exiv2.hpp>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <iterator>
#include <optional>
#include <set>
#include <utility>
#include <vector>

namespace {

const char kDc[] = "http://purl.org/dc/elements/1.1/";
const char kPhotoshop[] = "http://ns.adobe.com/photoshop/1.0/";
const char kXmpBasic[] = "http://ns.adobe.com/xap/1.0/";
const char kXmpRights[] = "http://ns.adobe.com/xap/1.0/rights/";
const char kLightroom[] = "http://ns.adobe.com/lightroom/1.0/";
const char kDigiKam[] = "http://www.digikam.org/ns/1.0/";
const char kMicrosoftPhoto[] = "http://ns.microsoft.com/photo/1.0/";
const char kIptcCore[] = "http://iptc.org/std/Iptc4xmpCore/1.0/xmlns/";
const char kIptcExtension[] = "http://iptc.org/std/Iptc4xmpExt/2008-02-29/";
const char kMwgRegions[] = "http://www.metadataworkinggroup.com/schemas/regions/";
const char kMicrosoftPhoto12[] = "http://ns.microsoft.com/photo/1.2/";

struct Kept {
  const char* space;
  const char* property;
  bool where;  // says where the photo was taken: only with the location
};

const Kept kKept[] = {
    {kDc, "title", false},
    {kDc, "description", false},
    {kDc, "subject", false},
    {kDc, "creator", false},
    {kDc, "rights", false},
    {kPhotoshop, "Headline", false},
    {kPhotoshop, "Credit", false},
    {kPhotoshop, "Source", false},
    {kPhotoshop, "Instructions", false},
    {kPhotoshop, "AuthorsPosition", false},
    {kPhotoshop, "CaptionWriter", false},
    {kPhotoshop, "Category", false},
    {kPhotoshop, "SupplementalCategories", false},
    {kPhotoshop, "Urgency", false},
    {kPhotoshop, "DateCreated", false},
    {kPhotoshop, "City", true},
    {kPhotoshop, "State", true},
    {kPhotoshop, "Country", true},
    {kXmpBasic, "Rating", false},
    {kXmpBasic, "Label", false},
    {kXmpRights, "UsageTerms", false},
    {kXmpRights, "WebStatement", false},
    {kXmpRights, "Marked", false},
    {kLightroom, "hierarchicalSubject", false},
    {kDigiKam, "TagsList", false},
    {kMicrosoftPhoto, "LastKeywordXMP", false},
    {kMicrosoftPhoto, "Rating", false},
    {kIptcCore, "IntellectualGenre", false},
    {kIptcCore, "Scene", false},
    {kIptcCore, "SubjectCode", false},
    {kIptcCore, "Location", true},
    {kIptcCore, "CountryCode", true},
    {kIptcExtension, "PersonInImage", false},
    {kIptcExtension, "Event", false},
    {kIptcExtension, "LocationCreated", true},
    {kIptcExtension, "LocationShown", true},
};

// Exiv2's own messages would reach the console from every broken photo.
struct Muted {
  Muted() { Exiv2::LogMsg::setLevel(Exiv2::LogMsg::mute); }
};

// A datum's namespace and its top-level property: what its key names
// before any "/" into a structure or "[" into an array.
std::pair<std::string, std::string> PropertyOf(const Exiv2::Xmpdatum& datum) {
  const std::string name = datum.tagName();
  return {Exiv2::XmpProperties::ns(datum.groupName()), name.substr(0, name.find_first_of("/["))};
}

// What of xmp the rule keeps.
Exiv2::XmpData KeptOf(const Exiv2::XmpData& xmp, ExifChoice choice) {
  Exiv2::XmpData kept;
  for (const Exiv2::Xmpdatum& datum : xmp) {
    const auto [space, property] = PropertyOf(datum);
    if (KeepsProperty(space, property, choice)) kept.add(datum);
  }
  return kept;
}

bool EndsWith(const std::string& text, const std::string& end) {
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// The names of the people whose faces xmp's regions mark, MWG's (Lightroom,
// digiKam, Picasa) and Microsoft's, in order, each once: the regions
// themselves would have to be turned and scaled with the picture.
std::vector<std::string> PeopleOfRegions(const Exiv2::XmpData& xmp) {
  std::vector<std::string> people;
  for (const Exiv2::Xmpdatum& datum : xmp) {
    const auto [space, property] = PropertyOf(datum);
    const std::string key = datum.key();
    bool person = false;
    if (space == kMwgRegions && property == "Regions" && EndsWith(key, "/mwg-rs:Name")) {
      // A region of a pet, a barcode or the focus names no one.
      auto type = xmp.findKey(Exiv2::XmpKey(key.substr(0, key.size() - 4) + "Type"));
      person = type == xmp.end() || type->toString() == "Face";
    } else if (space == kMicrosoftPhoto12 && property == "RegionInfo" &&
               EndsWith(key, "/MPReg:PersonDisplayName")) {
      person = true;
    }
    const std::string name = datum.toString();
    if (person && !name.empty() && std::find(people.begin(), people.end(), name) == people.end()) {
      people.push_back(name);
    }
  }
  return people;
}

// What the rule keeps of xmp, with the people its regions name as the
// people in the photo where it names none.
Exiv2::XmpData KeptWithPeople(const Exiv2::XmpData& xmp, ExifChoice choice) {
  Exiv2::XmpData kept = KeptOf(xmp, choice);
  const Exiv2::XmpKey in_image("Xmp.iptcExt.PersonInImage");
  const std::vector<std::string> people = PeopleOfRegions(xmp);
  if (people.empty() || kept.findKey(in_image) != kept.end()) return kept;
  Exiv2::XmpArrayValue names(Exiv2::xmpBag);
  for (const std::string& name : people) names.read(name);
  kept.add(in_image, &names);
  return kept;
}

// upper over lower, a whole property at a time: a keyword list of the
// sidecar replaces the photo's, it is not added to it.
Exiv2::XmpData Over(const Exiv2::XmpData& upper, const Exiv2::XmpData& lower) {
  std::set<std::pair<std::string, std::string>> given;
  for (const Exiv2::Xmpdatum& datum : upper) given.insert(PropertyOf(datum));
  Exiv2::XmpData joined = upper;
  for (const Exiv2::Xmpdatum& datum : lower) {
    if (given.count(PropertyOf(datum)) == 0) joined.add(datum);
  }
  return joined;
}

// The kept XMP of a packet; *readable false where it is no XMP Exiv2 reads.
Exiv2::XmpData KeptOfPacket(const std::string& packet, ExifChoice choice, bool* readable) {
  Exiv2::XmpData xmp;
  *readable = packet.size() <= kMostXmpBytes && Exiv2::XmpParser::decode(xmp, packet) == 0;
  return *readable ? KeptWithPeople(xmp, choice) : Exiv2::XmpData();
}

// The IPTC-IIM of Photoshop's image resources as XMP, by the mapping
// Exiv2 shares with the IPTC's own; its records joined, as Photoshop splits
// a long one.
Exiv2::XmpData XmpOfIptc(const std::string& photoshop, ExifChoice choice, bool* readable) {
  *readable = true;
  std::string iim;
  const auto* at = reinterpret_cast<const Exiv2::byte*>(photoshop.data());
  long left = static_cast<long>(photoshop.size());
  const Exiv2::byte* record = nullptr;
  uint32_t header = 0, size = 0;
  while (left > 0 && Exiv2::Photoshop::locateIptcIrb(at, left, &record, &header, &size) == 0) {
    iim.append(reinterpret_cast<const char*>(record + header), size);
    const long past = static_cast<long>(record - at) + header + size + (size & 1);
    at += past;
    left -= past;
  }
  Exiv2::XmpData xmp;
  if (iim.empty()) return xmp;
  Exiv2::IptcData iptc;
  if (Exiv2::IptcParser::decode(iptc, reinterpret_cast<const Exiv2::byte*>(iim.data()),
                                static_cast<uint32_t>(iim.size())) != 0) {
    *readable = false;
    return xmp;
  }
  Exiv2::copyIptcToXmp(iptc, xmp);
  return KeptOf(xmp, choice);
}

// The xmp:Rating of packet; none where it has none or cannot be read.
std::optional<int> XmpRatingOf(const std::string& packet) {
  if (packet.empty() || packet.size() > kMostXmpBytes) return std::nullopt;
  Exiv2::XmpData xmp;
  if (Exiv2::XmpParser::decode(xmp, packet) != 0) return std::nullopt;
  auto rating = xmp.findKey(Exiv2::XmpKey("Xmp.xmp.Rating"));
  if (rating == xmp.end()) return std::nullopt;
  // Some write "3.0"; any rating below 0 rejects; "nan" says nothing.
  const double value = std::strtod(rating->toString().c_str(), nullptr);
  if (std::isnan(value)) return std::nullopt;
  return value < 0 ? -1 : static_cast<int>(std::lround(std::min(value, 5.0)));
}

}  // namespace

bool KeepsProperty(const std::string& space, const std::string& property, ExifChoice choice) {
  if (choice == ExifChoice::kNone) return false;
  return std::any_of(std::begin(kKept), std::end(kKept), [&](const Kept& kept) {
    return space == kept.space && property == kept.property &&
           (!kept.where || choice == ExifChoice::kWithLocation);
  });
}

std::string CopyXmp(const Description& description, ExifChoice choice, std::string* problem) {
  problem->clear();
  if (choice == ExifChoice::kNone) return "";
  static const Muted muted;
  std::vector<std::string> unread;
  try {
    bool readable = true;
    Exiv2::XmpData copy = XmpOfIptc(description.photoshop, choice, &readable);
    if (!readable) unread.push_back("its IPTC");
    if (!description.xmp.empty()) {
      copy = Over(KeptOfPacket(description.xmp, choice, &readable), copy);
      if (!readable) unread.push_back("its XMP");
    }
    if (!description.sidecar.empty()) {
      copy = Over(KeptOfPacket(description.sidecar, choice, &readable), copy);
      if (!readable) unread.push_back("its sidecar's XMP");
    }
    std::string packet;
    if (!copy.empty() && Exiv2::XmpParser::encode(packet, copy,
                                                  Exiv2::XmpParser::omitPacketWrapper |
                                                      Exiv2::XmpParser::useCompactFormat |
                                                      Exiv2::XmpParser::omitAllFormatting) != 0) {
      packet.clear();
      unread.push_back("what it keeps of them");
    }
    for (const std::string& part : unread) *problem += (problem->empty() ? "" : ", ") + part;
    return packet;
  } catch (const std::exception& error) {
    *problem = std::string("its metadata (") + error.what() + ")";
    return "";
  }
}

int RatingOf(const Description& description, const std::string& exif) {
  static const Muted muted;
  try {
    for (const std::string* packet : {&description.sidecar, &description.xmp}) {
      std::optional<int> rating = XmpRatingOf(*packet);
      if (rating) return *rating;
    }
  } catch (const std::exception&) {
    // Unrated as far as XMP says.
  }
  return ExifRatingOf(exif);
}
