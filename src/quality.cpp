#include "quality.h"

#include <sstream>

#include "files.h"

std::optional<int> QualityOf(const std::string& text) {
  if (text.empty() || text.size() > 3 ||
      text.find_first_not_of("0123456789") != std::string::npos) {
    return std::nullopt;
  }
  int quality = std::stoi(text);
  if (quality > 100) return std::nullopt;
  return quality;
}

std::string RecordPath(const Source& source) { return source.mirror + ".webpmirror"; }

std::string RecordText(int quality, bool all_photos) {
  return "quality " + std::to_string(quality) + "\ncopies upright\n" +
         (all_photos ? "all photos\n" : "");
}

Record RecordOf(const std::string& text) {
  Record record;
  std::istringstream lines(text);
  bool quality_read = false;
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind("quality ", 0) == 0 && !quality_read) {
      record.quality = QualityOf(line.substr(8));
      quality_read = true;
    }
    if (line == "copies upright") record.upright = true;
    if (line == "all photos") record.all_photos = true;
  }
  return record;
}

Record ReadRecord(const Source& source) {
  return RecordOf(platform::ReadRegularStart(RecordPath(source), 256));
}

bool WriteRecord(const Source& source, int quality, bool all_photos, std::string* error) {
  return platform::WriteWhole(RecordPath(source), RecordText(quality, all_photos), error);
}

QualityPlan PlanQuality(std::optional<int> given, bool all_photos, const Record& record,
                        bool update) {
  QualityPlan plan;
  plan.made_at = record.quality.value_or(kDefaultQuality);
  if (given) {
    plan.quality = *given;
  } else if (update) {
    plan.quality = plan.made_at;
  }
  plan.keeps_copies = plan.quality == plan.made_at;
  plan.keeps_pictured = record.upright;
  plan.all_photos = all_photos || (update && record.all_photos);
  plan.writes_record =
      record.quality != plan.quality || !record.upright || record.all_photos != plan.all_photos;
  return plan;
}
