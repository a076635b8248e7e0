#include "wintext.h"

#include <gtest/gtest.h>

TEST(CommandLine, QuotesEachArgumentForTheRuntimeToSplitBack) {
  // Backslashes stand for themselves unless a quote follows: then each is
  // doubled and the quote escaped. The closing quote counts as one.
  struct Case {
    std::vector<std::string> args;
    const char* line;
  } cases[] = {
      {{"a"}, R"("a")"},
      {{"C:\\w x\\cwebp.exe", "-q", "10"}, R"("C:\w x\cwebp.exe" "-q" "10")"},
      {{""}, R"("")"},
      {{"tab\there"}, "\"tab\there\""},
      {{"say \"hi\""}, R"("say \"hi\"")"},
      {{"back\\\"quote"}, R"("back\\\"quote")"},
      {{"trailing\\"}, R"("trailing\\")"},
      {{"two\\\\", "next"}, R"("two\\\\" "next")"},
      {{"\\\\server\\share\\a b.png"}, R"("\\server\share\a b.png")"},
      {{"%TEMP% & ^!x"}, R"("%TEMP% & ^!x")"},
  };
  for (const Case& c : cases) EXPECT_EQ(CommandLine(c.args), c.line);
}

TEST(Utf16, ConvertsEveryPlaneBothWays) {
  struct Case {
    std::u16string utf16;
    std::string utf8;
  } cases[] = {
      {u"", ""},
      {u"pics", "pics"},
      {u"\u00e9t\u00e9", "\xc3\xa9t\xc3\xa9"},                        // two-byte
      {u"\u6771\u4eac \u0391", "\xe6\x9d\xb1\xe4\xba\xac \xce\x91"},  // three, two
      {u"\U0001F600 smile", "\xf0\x9f\x98\x80 smile"},                // a surrogate pair
      {u"x\uff3c..\uff3cy", "x\xef\xbc\xbc..\xef\xbc\xbcy"},          // fullwidth backslash
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Utf8FromUtf16(c.utf16), c.utf8);
    EXPECT_EQ(Utf16FromUtf8(c.utf8), c.utf16) << c.utf8;
  }
}

TEST(Utf16, ReplacesWhatIsNoCharacter) {
  EXPECT_EQ(Utf8FromUtf16(std::u16string(u"a") + char16_t(0xD800) + u"b"),
            "a\xef\xbf\xbd"
            "b");
  EXPECT_EQ(Utf8FromUtf16(std::u16string(1, char16_t(0xDC00))), "\xef\xbf\xbd");
  struct Case {
    const char* utf8;
    const char16_t* utf16;
  } cases[] = {
      {"\xff", u"\ufffd"},                                // no lead byte
      {"\xc3", u"\ufffd"},                                // cut short
      {"\xc3(", u"\ufffd("},                              // not followed by a continuation
      {"\xc0\xaf", u"\ufffd\ufffd"},                      // overlong "/"
      {"\xed\xa0\x80", u"\ufffd\ufffd\ufffd"},            // a surrogate
      {"\xf4\x90\x80\x80", u"\ufffd\ufffd\ufffd\ufffd"},  // past U+10FFFF
  };
  for (const Case& c : cases) EXPECT_EQ(Utf16FromUtf8(c.utf8), c.utf16) << c.utf8;
}

TEST(FillInserts, NamesTheSubjectAndDropsOtherInserts) {
  struct Case {
    const char* message;
    const char* filled;
  } cases[] = {
      {"%1 is not a valid Win32 application.", "'c.exe' is not a valid Win32 application."},
      {"Bad EXE format for %1.", "Bad EXE format for 'c.exe'."},
      {"The file %1!s! is in use by %2.", "The file 'c.exe' is in use by ."},
      {"Access is denied.", "Access is denied."},
      {"100% done, %10 left", "100% done,  left"},
      {"ends in %", "ends in %"},
  };
  for (const Case& c : cases) EXPECT_EQ(FillInserts(c.message, "'c.exe'"), c.filled) << c.message;
}

TEST(ExitCodeText, NamesCrashesAndTheLoadersCodesAndSignsTheRest) {
  // An exception status is a crash, named; the loader's codes say why the
  // program never ran; any other code is a status as cmd shows it, signed.
  struct Case {
    uint32_t code;
    const char* text;
  } cases[] = {
      {0, "ended with status 0"},
      {1, "ended with status 1"},
      {0xFFFFFFFF, "ended with status -1"},  // the real cwebp.exe on any failure
      {0x7FFFFFFF, "ended with status 2147483647"},
      {0xC0000001, "ended with status -1073741823"},  // an error status, no exception
      {0xC0000005, "crashed (0xC0000005, access violation)"},
      {0xC00000FD, "crashed (0xC00000FD, stack overflow)"},
      {0xC000001D, "crashed (0xC000001D, illegal instruction)"},
      {0xC0000094, "crashed (0xC0000094, integer division by zero)"},
      {0xC0000096, "crashed (0xC0000096, privileged instruction)"},
      {0xC0000006, "crashed (0xC0000006, in-page error)"},
      {0xC0000374, "crashed (0xC0000374, heap corruption)"},
      {0xC0000409, "crashed (0xC0000409, stack buffer overrun or fast fail)"},
      {0xC0000135, "could not start: a DLL it needs is missing (0xC0000135)"},
      {0xC0000139, "could not start: an entry point it needs is missing (0xC0000139)"},
      {0xC000013A, "was ended by Ctrl+C (0xC000013A)"},
  };
  for (const Case& c : cases) EXPECT_EQ(ExitCodeText(c.code), c.text) << std::hex << c.code;
}
