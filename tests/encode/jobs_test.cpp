#include "jobs.h"

#include <gtest/gtest.h>

TEST(Jobs, TakesAWholeNumberFromOne) {
  struct Case {
    const char* text;
    std::optional<int> jobs;
  } cases[] = {{"1", 1},    {"8", 8},   {"016", 16}, {"999999999", 999999999},
               {"0", {}},   {"-1", {}}, {"+2", {}},  {"", {}},
               {"1.5", {}}, {" 2", {}}, {"2x", {}},  {"1000000000", {}}};
  for (const Case& c : cases) EXPECT_EQ(JobsOf(c.text), c.jobs) << "'" << c.text << "'";
}

TEST(Jobs, TheProcessorsAllowedCappedByEveryQuotaRoundedUp) {
  // A quota is microseconds of CPU time in each period of microseconds:
  // time / period processors, a part of one counting as one. "max" or a
  // negative time is no quota; a text that is not two numbers caps nothing.
  struct Case {
    std::vector<std::string> quotas;
    int allowed;
    int processors;
  } cases[] = {
      {{}, 8, 8},
      {{}, 2, 2},
      {{}, 0, 1},
      {{"max 100000"}, 8, 8},
      {{"200000 100000"}, 8, 2},
      {{"150000 100000"}, 8, 2},
      {{"50000 100000"}, 8, 1},
      {{"1 100000"}, 8, 1},
      {{"400000 100000"}, 2, 2},
      {{"-1 100000"}, 8, 8},
      {{"300000 100000", "max 100000", "100000 50000"}, 8, 2},
      {{"0 100000"}, 8, 8},
      {{"100000 0"}, 8, 8},
      {{"garbage"}, 8, 8},
      {{"200000"}, 8, 8},
      {{"200000 100000 7"}, 8, 8},
      {{"99999999999999999999 1"}, 8, 8},
      {{"9223372036854775807 1"}, 8, 8},
  };
  for (const Case& c : cases) {
    platform::ProcessorFacts facts;
    facts.allowed = c.allowed;
    facts.quotas = c.quotas;
    EXPECT_EQ(ProcessorsOf(facts), c.processors)
        << c.allowed << " allowed, " << ::testing::PrintToString(c.quotas);
  }
}

TEST(Jobs, ADecoderTakesTheIdleProcessorsButThePicturesOwnUpToFour) {
  // idle - 1 threads beside the picture's own, from 0 to libheif's 4.
  struct Case {
    int idle, threads;
  } cases[] = {{-3, 0}, {0, 0}, {1, 0}, {2, 1}, {4, 3}, {5, 4}, {15, 4}};
  for (const Case& c : cases) EXPECT_EQ(DecodingThreadsFor(c.idle), c.threads) << c.idle;
}
