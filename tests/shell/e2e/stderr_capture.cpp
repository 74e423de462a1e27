/*
 * Sends descriptor 2 into a file between begin() and end() so a test can read back its own
 * standard error, and counts whole lines in that text.
 */
#include "stderr_capture.h"

#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <iterator>

namespace velmora::e2e {

void StderrCapture::begin() {
  std::fflush(stderr);
  saved_ = dup(2);
  FILE* f = std::fopen(file_.c_str(), "w");
  dup2(fileno(f), 2);
  std::fclose(f);
}

std::string StderrCapture::end() {
  std::fflush(stderr);
  dup2(saved_, 2);
  close(saved_);
  std::ifstream in(file_);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

std::size_t count_lines(std::string_view text, std::string_view line) {
  const std::string whole = std::string(line) + "\n";
  std::size_t n = 0;
  // A hit counts only at the start of the text or right after a newline, so an unterminated last
  // line is never counted.
  for (size_t at = text.find(whole); at != std::string_view::npos; at = text.find(whole, at + 1))
    n += at == 0 || text[at - 1] == '\n';
  return n;
}

}  // namespace velmora::e2e
