// The manifest is in the built program, and this process, built with the
// same one, runs with UTF-8 as its code page.
#include <windows.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "harness.h"

using ::testing::HasSubstr;

TEST(Manifest, IsEmbeddedInTheProgram) {
  HMODULE program = LoadLibraryExA(Program("webpmirror").c_str(), nullptr,
                                   LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
  ASSERT_NE(program, nullptr) << GetLastError();
  HRSRC found = FindResourceA(program, MAKEINTRESOURCEA(1), MAKEINTRESOURCEA(24));
  ASSERT_NE(found, nullptr) << "no manifest resource";
  const char* bytes = static_cast<const char*>(LockResource(LoadResource(program, found)));
  std::string manifest(bytes, SizeofResource(program, found));
  FreeLibrary(program);
  EXPECT_THAT(manifest, HasSubstr(">UTF-8</activeCodePage>"));
  EXPECT_THAT(manifest, HasSubstr(">true</longPathAware>"));
  EXPECT_THAT(manifest, HasSubstr("<supportedOS Id=\"{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}\"/>"));
}

TEST(Manifest, MakesUtf8TheCodePage) { EXPECT_EQ(GetACP(), static_cast<UINT>(CP_UTF8)); }
