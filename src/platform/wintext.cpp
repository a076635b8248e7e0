// The text rules of Windows: command-line quoting, UTF-8 and UTF-16, the
// inserts of system messages, and the words for exit codes.
#include "wintext.h"

#include <cctype>
#include <iterator>

// Backslashes are literal, except before a quote: there each one is doubled
// and the quote escaped, and so are those before the closing quote.
static std::string Quoted(const std::string& arg) {
  std::string quoted = "\"";
  size_t backslashes = 0;
  for (char c : arg) {
    if (c == '\\') {
      // Held back, since what a run of backslashes becomes depends on the character that ends it.
      ++backslashes;
      continue;
    }
    // One backslash before a quote comes out as 2 * 1 + 1 = 3 and then the quote: a pair that
    // reads back as one, and one that escapes the quote. Before any other character the run is
    // copied as it was.
    quoted.append(c == '"' ? 2 * backslashes + 1 : backslashes, '\\');
    quoted += c;
    backslashes = 0;
  }
  // An argument ending in a backslash, such as C:\dir\, would otherwise escape the closing quote
  // and swallow the next argument.
  quoted.append(2 * backslashes, '\\');
  return quoted + '"';
}

std::string CommandLine(const std::vector<std::string>& args) {
  std::string line;
  // An empty argument still gives a pair of quotes, so it keeps its place, and line is empty only
  // before the first one.
  for (const std::string& arg : args) line += (line.empty() ? "" : " ") + Quoted(arg);
  return line;
}

// Does not check c: the caller has already replaced lone surrogates, and a pair reaches at most
// U+10FFFF, which fits four bytes.
static void AppendUtf8(char32_t c, std::string* out) {
  if (c < 0x80) {
    *out += static_cast<char>(c);
  } else if (c < 0x800) {
    *out += static_cast<char>(0xC0 | (c >> 6));
    *out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    *out += static_cast<char>(0xE0 | (c >> 12));
    *out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    *out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    *out += static_cast<char>(0xF0 | (c >> 18));
    *out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    *out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    *out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

std::string Utf8FromUtf16(const std::u16string& text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    char32_t c = text[i];
    bool high = c >= 0xD800 && c < 0xDC00;
    if (high && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] < 0xE000) {
      // D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = U+1F600. The ++i consumes the low half,
      // which would otherwise be taken for an unpaired one.
      c = 0x10000 + ((c - 0xD800) << 10) + (text[++i] - 0xDC00);
    } else if (c >= 0xD800 && c < 0xE000) {
      c = 0xFFFD;
    }
    AppendUtf8(c, &out);
  }
  return out;
}

// The length of the UTF-8 sequence that a lead byte starts; 0 for none.
static size_t SequenceLength(unsigned char lead) {
  if (lead < 0x80) return 1;
  // C0 and C1 could only start overlong forms, and F5 and above only values past U+10FFFF; 80 to
  // BF continue a sequence and start none.
  if (lead >= 0xC2 && lead < 0xE0) return 2;
  if (lead >= 0xE0 && lead < 0xF0) return 3;
  if (lead >= 0xF0 && lead < 0xF5) return 4;
  return 0;
}

std::u16string Utf16FromUtf8(const std::string& text) {
  std::u16string out;
  for (size_t i = 0; i < text.size();) {
    unsigned char lead = static_cast<unsigned char>(text[i]);
    size_t length = SequenceLength(lead);
    // The shift leaves the lead byte's payload: 0x1F for two bytes, 0x0F for three, 0x07 for four.
    // For length 0 the value goes unused.
    char32_t c = length == 1 ? lead : lead & (0x7F >> length);
    for (size_t k = 1; k < length; ++k) {
      // Past the end of the text a 0 stands in, which is no continuation byte, so a sequence cut
      // short is rejected like a broken one.
      unsigned char next = i + k < text.size() ? static_cast<unsigned char>(text[i + k]) : 0;
      if ((next & 0xC0) != 0x80) {
        length = 0;
        break;
      }
      c = (c << 6) | (next & 0x3F);
    }
    // Overlong forms, surrogates and values past U+10FFFF are no characters.
    static const char32_t kLeast[] = {0, 0, 0x80, 0x800, 0x10000};
    // E0 80 80 decodes to 0, below the 0x800 that three bytes must reach, and is refused.
    if (length == 0 || c < kLeast[length] || (c >= 0xD800 && c < 0xE000) || c > 0x10FFFF) {
      out += u'\uFFFD';
      // Only the one byte is skipped, so a good character after a broken sequence survives: E2 82
      // 41 becomes two U+FFFD and then "A".
      ++i;
      continue;
    }
    if (c >= 0x10000) {
      out += static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10));
      out += static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
    } else {
      out += static_cast<char16_t>(c);
    }
    i += length;
  }
  return out;
}

std::string FillInserts(const std::string& message, const std::string& subject) {
  std::string out;
  for (size_t i = 0; i < message.size(); ++i) {
    // A percent sign at the end, before a non-digit or before 0 is ordinary text here and is
    // copied.
    if (message[i] != '%' || i + 1 == message.size() ||
        !std::isdigit(static_cast<unsigned char>(message[i + 1])) || message[i + 1] == '0') {
      out += message[i];
      continue;
    }
    size_t end = i + 1;
    while (end < message.size() && std::isdigit(static_cast<unsigned char>(message[end]))) ++end;
    if (end < message.size() && message[end] == '!') {  // a format such as %1!s!
      size_t close = message.find('!', end + 1);
      // Without a closing mark, end stays at the "!", which is then kept as text.
      if (close != std::string::npos) end = close + 1;
    }
    // The test after "%1" keeps %10 and %12 from passing for it. The subject goes straight to out,
    // so a "%1" inside it is not filled in again.
    if (message.compare(i, 2, "%1") == 0 && (i + 2 == end || message[i + 2] == '!')) out += subject;
    // The loop's own ++i then lands on end.
    i = end - 1;
  }
  return out;
}

namespace {

struct CodeWords {
  uint32_t code;
  const char* words;
};

// The exceptions that end a process which does not handle them.
const CodeWords kCrashes[] = {
    {0x80000002, "datatype misalignment"},
    {0x80000003, "breakpoint"},
    {0xC0000005, "access violation"},
    {0xC0000006, "in-page error"},
    {0xC0000008, "invalid handle"},
    {0xC000001D, "illegal instruction"},
    {0xC0000025, "noncontinuable exception"},
    {0xC0000026, "invalid disposition"},
    {0xC000008C, "array bounds exceeded"},
    {0xC000008D, "floating-point denormal operand"},
    {0xC000008E, "floating-point division by zero"},
    {0xC000008F, "floating-point inexact result"},
    {0xC0000090, "floating-point invalid operation"},
    {0xC0000091, "floating-point overflow"},
    {0xC0000092, "floating-point stack check"},
    {0xC0000093, "floating-point underflow"},
    {0xC0000094, "integer division by zero"},
    {0xC0000095, "integer overflow"},
    {0xC0000096, "privileged instruction"},
    {0xC00000FD, "stack overflow"},
    {0xC0000374, "heap corruption"},
    {0xC0000409, "stack buffer overrun or fast fail"},
    {0xC0000420, "assertion failure"},
    {0xE06D7363, "unhandled C++ exception"},
};

// The loader's: the program never ran.
const CodeWords kNotStarted[] = {
    {0xC0000135, "a DLL it needs is missing"},
    {0xC0000139, "an entry point it needs is missing"},
    {0xC0000142, "a DLL it needs failed to start"},
    {0xC000007B, "it is no program for this Windows"},
};

const char* WordsFor(const CodeWords* table, size_t size, uint32_t code) {
  for (size_t i = 0; i < size; ++i) {
    if (table[i].code == code) return table[i].words;
  }
  return nullptr;
}

// 0xC0000005: eight digits, as Windows shows its status codes.
std::string Hex(uint32_t code) {
  static const char kDigits[] = "0123456789ABCDEF";
  std::string hex = "0x";
  for (int shift = 28; shift >= 0; shift -= 4) hex += kDigits[(code >> shift) & 0xF];
  return hex;
}

}  // namespace

std::string ExitCodeText(uint32_t code) {
  std::string hex = Hex(code);
  if (const char* words = WordsFor(kCrashes, std::size(kCrashes), code)) {
    return "crashed (" + hex + ", " + words + ")";
  }
  if (const char* words = WordsFor(kNotStarted, std::size(kNotStarted), code)) {
    return "could not start: " + std::string(words) + " (" + hex + ")";
  }
  if (code == kControlCExit) return "was ended by Ctrl+C (" + hex + ")";
  // A status in neither table also ends up here: 0xC0000001 reads as -1073741823.
  return "ended with status " + std::to_string(static_cast<int32_t>(code));
}
