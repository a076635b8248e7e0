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

std::string RecordText(int quality) { return "quality " + std::to_string(quality) + "\n"; }

std::optional<int> RecordedQuality(const std::string& text) {
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind("quality ", 0) == 0) return QualityOf(line.substr(8));
  }
  return std::nullopt;
}

std::optional<int> ReadRecord(const Source& source) {
  return RecordedQuality(platform::ReadRegularStart(RecordPath(source), 256));
}

bool WriteRecord(const Source& source, int quality, std::string* error) {
  return platform::WriteWhole(RecordPath(source), RecordText(quality), error);
}

QualityPlan PlanQuality(std::optional<int> given, std::optional<int> recorded, bool update) {
  QualityPlan plan;
  plan.made_at = recorded.value_or(kDefaultQuality);
  if (given) {
    plan.quality = *given;
  } else if (update) {
    plan.quality = plan.made_at;
  }
  plan.keeps_copies = plan.quality == plan.made_at;
  plan.writes_record = (given || recorded) && recorded != plan.quality;
  return plan;
}
