/*
 * Checks, by file system name alone, where change events are trusted: an empty name counts as
 * local too.
 */
#include "mirror_watch.h"

#include <gtest/gtest.h>

namespace {

TEST(MirrorWatch, TrustsTheEventsOfLocalFileSystemsOnly) {
  for (const char* local : {"other", "vfat", "exfat", "ntfs", "NTFS", ""}) {
    EXPECT_TRUE(EventsTold(local)) << local;
  }
  for (const char* network : {"nfs", "cifs", "fuse", "9p"}) {
    EXPECT_FALSE(EventsTold(network)) << network;
  }
}

}  // namespace
