/*
 * Turns the settings a mirror's copies were made with into a small text record and back, and
 * decides what the next run makes. The plan weighs what was asked for against what was recorded,
 * then tells whether old copies may stay and whether the record must be written again. Reading is
 * lenient: unknown lines are ignored and missing ones leave the defaults.
 */
#include "quality.h"

#include <sstream>

#include "copy_size.h"
#include "files.h"

std::optional<int> QualityOf(const std::string& text) {
  // At most three digits reach stoi, so it can neither throw nor overflow: "007" gives 7, and
  // "101" is refused by the range check.
  if (text.empty() || text.size() > 3 ||
      text.find_first_not_of("0123456789") != std::string::npos) {
    return std::nullopt;
  }
  int quality = std::stoi(text);
  if (quality > 100) return std::nullopt;
  return quality;
}

std::string RecordPath(const Source& source) { return source.mirror + ".webpmirror"; }

std::string RecordText(int quality, bool all_photos, int max_side) {
  return "quality " + std::to_string(quality) + "\ncopies upright\n" +
         (all_photos ? "all photos\n" : "") +
         (max_side > 0 ? "max size " + std::to_string(max_side) + "\n" : "");
}

Record RecordOf(const std::string& text) {
  Record record;
  std::istringstream lines(text);
  bool quality_read = false;
  for (std::string line; std::getline(lines, line);) {
    // Only the first quality line counts, even when its number is refused, while a later max size
    // line replaces an earlier one.
    if (line.rfind("quality ", 0) == 0 && !quality_read) {
      record.quality = QualityOf(line.substr(8));
      quality_read = true;
    }
    if (line == "copies upright") record.upright = true;
    if (line == "all photos") record.all_photos = true;
    if (line.rfind("max size ", 0) == 0) record.max_side = MaxSideOf(line.substr(9)).value_or(0);
  }
  return record;
}

Record ReadRecord(const Source& source) {
  return RecordOf(platform::ReadRegularStart(RecordPath(source), 256));
}

bool WriteRecord(const Source& source, int quality, bool all_photos, int max_side,
                 std::string* error) {
  return platform::WriteWhole(RecordPath(source), RecordText(quality, all_photos, max_side), error);
}

QualityPlan PlanQuality(std::optional<int> given, std::optional<int> given_max_side,
                        bool all_photos, const Record& record, bool update) {
  QualityPlan plan;
  plan.made_at = record.quality.value_or(kDefaultQuality);
  // With 80 recorded and nothing asked for, --update makes 80 and may keep the copies; a plain run
  // makes 10, so keeps_copies ends up false.
  if (given) {
    plan.quality = *given;
  } else if (update) {
    plan.quality = plan.made_at;
  }
  plan.made_max_side = record.max_side;
  if (given_max_side) {
    plan.max_side = *given_max_side;
  } else if (update) {
    plan.max_side = plan.made_max_side;
  }
  plan.keeps_copies = plan.quality == plan.made_at && plan.max_side == plan.made_max_side;
  plan.keeps_pictured = record.upright;
  plan.all_photos = all_photos || (update && record.all_photos);
  // An absent quality differs from any number, so a missing record always leads to a write.
  plan.writes_record = record.quality != plan.quality || !record.upright ||
                       record.all_photos != plan.all_photos || record.max_side != plan.max_side;
  return plan;
}

// Needs a plan whose quality or size differs from the recorded one; otherwise both halves of the
// sentence are left empty.
std::string RemakeReason(const QualityPlan& plan) {
  std::string made, makes;
  if (plan.quality != plan.made_at) {
    made = "were made at quality " + std::to_string(plan.made_at);
    makes = std::to_string(plan.quality);
  }
  if (plan.max_side != plan.made_max_side) {
    made += (made.empty() ? "are " : " and are ") + MaxSideText(plan.made_max_side);
    makes += (makes.empty() ? "them " : ", ") + MaxSideText(plan.max_side);
  }
  return "its copies " + made + ", this run makes " + makes;
}
