#include "held.h"

void HeldOutput::Add(const char* bytes, size_t size) {
  text_.append(bytes, size);
  if (text_.size() <= limit_) return;
  cut_ = true;
  // The whole lines that fit; a single line longer than the limit keeps its end.
  size_t from = text_.size() - limit_;
  size_t line = text_.find('\n', from - 1);
  text_.erase(0, line != std::string::npos && line + 1 < text_.size() ? line + 1 : from);
}
