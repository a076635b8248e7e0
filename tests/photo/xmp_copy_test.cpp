/*
 * Checks which XMP properties go into a photo's copy, and how the copy is put together from up to
 * three sources. KeepsProperty is tried alone against a table; CopyXmp is then run end to end on
 * the photo's XMP, its IPTC and its sidecar's XMP, passed in that order, with an empty string for
 * a source that is absent. Packets that come back are parsed again by Exiv2 in Read, so the tests
 * compare keys and values and not the text of the XML. The last argument of CopyXmp receives the
 * name of a source that could not be read.
 */
#include "xmp_copy.h"

#include <gtest/gtest.h>
#include <exiv2/exiv2.hpp>

#include "photo_fixture.h"

namespace {

const char kDc[] = "http://purl.org/dc/elements/1.1/";
const char kPhotoshop[] = "http://ns.adobe.com/photoshop/1.0/";

// The namespace and the property decide together, and by exact match. City is kept under the
// photoshop namespace when location is asked for but dropped under an unlisted one, and "titles"
// is dropped although "title" is kept.
TEST(XmpCopy, KeepsWhatPeopleWroteOfAPhotoAndWhereOnlyWhenAsked) {
  struct Case {
    const char* space;
    const char* property;
    ExifChoice choice;
    bool kept;
  } const cases[] = {
      {kDc, "title", ExifChoice::kWithoutLocation, true},
      {kDc, "subject", ExifChoice::kWithoutLocation, true},
      {"http://ns.adobe.com/xap/1.0/", "Rating", ExifChoice::kWithoutLocation, true},
      {"http://ns.adobe.com/lightroom/1.0/", "hierarchicalSubject", ExifChoice::kWithoutLocation,
       true},
      {"http://ns.microsoft.com/photo/1.0/", "LastKeywordXMP", ExifChoice::kWithoutLocation, true},
      {"http://iptc.org/std/Iptc4xmpExt/2008-02-29/", "PersonInImage", ExifChoice::kWithoutLocation,
       true},
      // Where: only with --keep-location.
      {kPhotoshop, "City", ExifChoice::kWithoutLocation, false},
      {kPhotoshop, "City", ExifChoice::kWithLocation, true},
      {"http://iptc.org/std/Iptc4xmpExt/2008-02-29/", "LocationShown", ExifChoice::kWithoutLocation,
       false},
      {"http://iptc.org/std/Iptc4xmpCore/1.0/xmlns/", "Location", ExifChoice::kWithLocation, true},
      // XMP's copies of EXIF: a second turn, and a location past the rule.
      {"http://ns.adobe.com/tiff/1.0/", "Orientation", ExifChoice::kWithLocation, false},
      {"http://ns.adobe.com/exif/1.0/", "GPSLatitude", ExifChoice::kWithLocation, false},
      // Histories, edit settings, regions, and what nobody listed.
      {"http://ns.adobe.com/xap/1.0/mm/", "History", ExifChoice::kWithLocation, false},
      {"http://ns.adobe.com/camera-raw-settings/1.0/", "Exposure2012", ExifChoice::kWithLocation,
       false},
      {"http://www.metadataworkinggroup.com/schemas/regions/", "Regions", ExifChoice::kWithLocation,
       false},
      {"http://example.com/mine/", "City", ExifChoice::kWithLocation, false},
      {kDc, "titles", ExifChoice::kWithoutLocation, false},
      // --strip: nothing at all.
      {kDc, "title", ExifChoice::kNone, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(KeepsProperty(c.space, c.property, c.choice), c.kept)
        << c.space << c.property << " with choice " << static_cast<int>(c.choice);
  }
}

// What Exiv2 reads of a copy's packet, a key to its value as text.
std::map<std::string, std::string> Read(const std::string& packet) {
  Exiv2::XmpData xmp;
  // An EXPECT and not an ASSERT, because gtest's ASSERT macros return without a value and cannot
  // stand in a function that returns a map.
  EXPECT_EQ(Exiv2::XmpParser::decode(xmp, packet), 0) << packet;
  std::map<std::string, std::string> values;
  // A property with several values gives one entry, its values joined by Exiv2: two subjects read
  // as "fog, harbour". A text with a language keeps that as a prefix, lang="x-default".
  for (const Exiv2::Xmpdatum& datum : xmp) values[datum.key()] = datum.toString();
  return values;
}

// A photo's XMP: its caption, rating, city, a second Orientation, GPS and
// an editing history.
std::string PhotoXmp() {
  // The fragment declares none of the prefixes it uses, so it relies on XmpPacket to bind them; a
  // new prefix here needs its binding there.
  return XmpPacket(
      "<dc:description><rdf:Alt><rdf:li xml:lang='x-default'>the XMP's caption</rdf:li>"
      "</rdf:Alt></dc:description>"
      "<xmp:Rating>3</xmp:Rating>"
      "<photoshop:City>Paris</photoshop:City>"
      "<tiff:Orientation>6</tiff:Orientation>"
      "<exif:GPSLatitude>48,51.4N</exif:GPSLatitude>"
      "<xmpMM:History><rdf:Seq><rdf:li rdf:parseType='Resource'><xmpMM:action>saved</xmpMM:action>"
      "</rdf:li></rdf:Seq></xmpMM:History>");
}

// Its IPTC: a caption, keywords, the by-line, a city and the copyright.
std::string Iptc() {
  // Dataset 25 is repeated, once for each keyword, and both must end up in the one list of
  // Xmp.dc.subject.
  return IptcResources({{120, "the IPTC's caption"},
                        {25, "fog"},
                        {25, "harbour"},
                        {80, "Ann Lee"},
                        {90, "Lyon"},
                        {116, "(c) Ann Lee"}});
}

// Precedence is not the order of the arguments: IPTC is weakest although it is passed second, the
// photo's XMP replaces it, and the sidecar replaces both. The caption shows the first step, the
// rating (3 in the photo, 5 in the sidecar) the second.
TEST(XmpCopy, CarriesIptcAsXmpThePhotosXmpOverItAndItsSidecarsOverBoth) {
  const std::string sidecar = XmpPacket("<xmp:Rating>5</xmp:Rating>");
  std::string problem;
  auto copy = Read(CopyXmp({PhotoXmp(), Iptc(), sidecar}, ExifChoice::kWithoutLocation, &problem));
  EXPECT_EQ(problem, "");
  // The whole map is compared, so a property that should have been left out fails the test as
  // surely as a missing one.
  const std::map<std::string, std::string> expected = {
      {"Xmp.dc.description", "lang=\"x-default\" the XMP's caption"},  // the XMP's over the IPTC's
      {"Xmp.dc.subject", "fog, harbour"},                              // IPTC's Keywords
      {"Xmp.dc.creator", "Ann Lee"},                                   // By-line
      {"Xmp.dc.rights", "lang=\"x-default\" (c) Ann Lee"},             // CopyrightNotice
      {"Xmp.xmp.Rating", "5"},                                         // the sidecar's
  };
  EXPECT_EQ(copy, expected) << "no city, no GPS, no Orientation, no history";

  copy = Read(CopyXmp({PhotoXmp(), Iptc(), sidecar}, ExifChoice::kWithLocation, &problem));
  EXPECT_EQ(copy["Xmp.photoshop.City"], "Paris") << "the XMP's over the IPTC's Lyon";
  // Asked with count, since operator[] would add the key it looks for.
  EXPECT_EQ(copy.count("Xmp.exif.GPSLatitude"), 0u) << "EXIF's own GPS says where, once";

  // Compared as raw text and not through Read: with nothing to keep, the result is an empty
  // string, not a packet without properties.
  EXPECT_EQ(CopyXmp({PhotoXmp(), Iptc(), sidecar}, ExifChoice::kNone, &problem), "") << "--strip";
  EXPECT_EQ(CopyXmp({XmpPacket("<tiff:Orientation>6</tiff:Orientation>"), "", ""},
                    ExifChoice::kWithLocation, &problem),
            "")
      << "nothing kept: no packet";
}

TEST(XmpCopy, NamesThePeopleWhoseFacesItsRegionsMarkButKeepsNoRegion) {
  // Lightroom's and digiKam's MWG regions, a face and the focus, and
  // Windows' own; the names, not where they are.
  const std::string regions =
      "<x:xmpmeta xmlns:x='adobe:ns:meta/'><rdf:RDF "
      "xmlns:rdf='http://www.w3.org/1999/02/22-rdf-syntax-ns#'><rdf:Description rdf:about='' "
      "xmlns:mwg-rs='http://www.metadataworkinggroup.com/schemas/regions/' "
      "xmlns:stArea='http://ns.adobe.com/xmp/sType/Area#' "
      "xmlns:MP='http://ns.microsoft.com/photo/1.2/' "
      "xmlns:MPRI='http://ns.microsoft.com/photo/1.2/t/RegionInfo#' "
      "xmlns:MPReg='http://ns.microsoft.com/photo/1.2/t/Region#'>"
      "<mwg-rs:Regions rdf:parseType='Resource'><mwg-rs:RegionList><rdf:Bag>"
      "<rdf:li><rdf:Description mwg-rs:Name='Ann Lee' mwg-rs:Type='Face'><mwg-rs:Area "
      "stArea:x='0.5' stArea:y='0.5' stArea:w='0.1' stArea:h='0.1'/></rdf:Description></rdf:li>"
      "<rdf:li><rdf:Description mwg-rs:Name='Sharp here' mwg-rs:Type='Focus'/></rdf:li>"
      "</rdf:Bag></mwg-rs:RegionList></mwg-rs:Regions>"
      "<MP:RegionInfo rdf:parseType='Resource'><MPRI:Regions><rdf:Bag>"
      "<rdf:li MPReg:PersonDisplayName='Bo Chen' MPReg:Rectangle='0.1, 0.1, 0.2, 0.2'/>"
      "<rdf:li MPReg:PersonDisplayName='Ann Lee'/></rdf:Bag></MPRI:Regions></MP:RegionInfo>"
      "</rdf:Description></rdf:RDF></x:xmpmeta>";
  std::string problem;
  // The person named in both kinds of region is listed once, and the focus region's name is left
  // out because its type is not Face. The map has no other key, so no region came along even with
  // location kept.
  EXPECT_EQ(
      Read(CopyXmp({regions, "", ""}, ExifChoice::kWithLocation, &problem)),
      (std::map<std::string, std::string>{{"Xmp.iptcExt.PersonInImage", "Ann Lee, Bo Chen"}}));
  // A sidecar's list of the people in it wins over what the regions say.
  const std::string named = XmpPacket(
      "<Iptc4xmpExt:PersonInImage><rdf:Bag><rdf:li>Cy Diaz</rdf:li></rdf:Bag>"
      "</Iptc4xmpExt:PersonInImage>");
  // The sidecar's list replaces the names from the regions whole; the two are not merged.
  EXPECT_EQ(Read(CopyXmp({regions, "", named}, ExifChoice::kWithLocation,
                         &problem))["Xmp.iptcExt.PersonInImage"],
            "Cy Diaz");
}

TEST(XmpCopy, LeavesOutAPacketItCannotReadAndSaysWhich) {
  const std::string title =
      "<dc:title><rdf:Alt><rdf:li xml:lang='x-default'>kept</rdf:li>"
      "</rdf:Alt></dc:title>";
  // Ten letters in a0, and every later entity repeats the one before it ten times: a1 is 100
  // letters, a9 is 10 to the power of 10, from a packet of very modest size.
  std::string bomb = "<?xml version='1.0'?><!DOCTYPE x [<!ENTITY a0 'aaaaaaaaaa'>";
  for (int i = 1; i < 10; ++i) {
    bomb += "<!ENTITY a" + std::to_string(i) + " '";
    for (int k = 0; k < 10; ++k) bomb += "&a" + std::to_string(i - 1) + ";";
    bomb += "'>";
  }
  bomb += "]>" + XmpPacket("<dc:source>&a9;</dc:source>");
  std::string deep;
  // Two elements a turn, so 400,000 levels are open before the first closing tag.
  for (int i = 0; i < 200000; ++i) deep += "<rdf:Description><dc:p>";
  // In the last case the letters alone number kMostXmpBytes, so the tags around them take the
  // packet past the bound.
  struct Case {
    const char* what;
    std::string packet;
  } const cases[] = {
      {"broken XML", XmpPacket("<dc:source>unclosed")},
      {"no XMP at all", "not even XML"},
      {"an entity bomb", bomb},
      {"an external entity",
       "<?xml version='1.0'?><!DOCTYPE x [<!ENTITY e SYSTEM 'file:///etc/passwd'>]>" +
           XmpPacket("<dc:source>&e;</dc:source>")},
      {"deep nesting", XmpPacket("<dc:source>" + deep)},
      {"bad UTF-8", XmpPacket("<dc:source>\xff\xfe\xc3</dc:source>")},
      {"more than its bound",
       XmpPacket("<dc:source>" + std::string(kMostXmpBytes, 'a') + "</dc:source>")},
  };
  // Every packet is tried in both places, first as the photo's XMP and then as the sidecar's, with
  // a readable title in the other, which must survive.
  for (const Case& c : cases) {
    std::string problem;
    auto copy =
        Read(CopyXmp({c.packet, "", XmpPacket(title)}, ExifChoice::kWithLocation, &problem));
    EXPECT_EQ(problem, "its XMP") << c.what;
    EXPECT_EQ(copy,
              (std::map<std::string, std::string>{{"Xmp.dc.title", "lang=\"x-default\" kept"}}))
        << c.what << ": the sidecar's alone";
    // problem still holds "its XMP" from the call above, so the next check passes only if CopyXmp
    // replaces the text and does not append to it.
    copy = Read(CopyXmp({XmpPacket(title), "", c.packet}, ExifChoice::kWithLocation, &problem));
    EXPECT_EQ(problem, "its sidecar's XMP") << c.what;
    EXPECT_EQ(copy.count("Xmp.dc.title"), 1u) << c.what << ": the photo's alone";
  }
  std::string problem;
  // The two bytes at offset 15 are the dataset's length. They become 0x7FFF, 32767, while only two
  // bytes of value follow. The empty XMP and sidecar are not reported as problems.
  CopyXmp({"", IptcResources({{120, std::string(2, '\0')}}).replace(15, 2, "\x7f\xff"), ""},
          ExifChoice::kWithLocation, &problem);
  EXPECT_EQ(problem, "its IPTC") << "a dataset past the resource's end";
}

}  // namespace
