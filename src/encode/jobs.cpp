#include "jobs.h"

#include <algorithm>
#include <cstdint>
#include <sstream>

std::optional<int> JobsOf(const std::string& text) {
  // Ten digits would pass the largest int; no machine runs that many.
  if (text.empty() || text.size() > 9 ||
      text.find_first_not_of("0123456789") != std::string::npos) {
    return std::nullopt;
  }
  int jobs = std::stoi(text);
  if (jobs < 1) return std::nullopt;
  return jobs;
}

// The whole processors a quota gives, or none: "max" and "-1" set no quota.
static std::optional<int64_t> QuotaProcessors(const std::string& quota) {
  std::istringstream fields(quota);
  int64_t time = 0, period = 0;
  std::string rest;
  if (!(fields >> time >> period) || fields >> rest || time <= 0 || period <= 0) {
    return std::nullopt;
  }
  return time / period + (time % period != 0 ? 1 : 0);
}

int ProcessorsOf(const platform::ProcessorFacts& facts) {
  int64_t processors = std::max(1, facts.allowed);
  for (const std::string& quota : facts.quotas) {
    if (std::optional<int64_t> cap = QuotaProcessors(quota))
      processors = std::min(processors, *cap);
  }
  return static_cast<int>(processors);
}

int DecodingThreadsFor(int idle) { return std::max(0, std::min(idle - 1, 4)); }
