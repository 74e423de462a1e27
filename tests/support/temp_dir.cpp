/*
 * These are filesystem and environment helpers for tests. TempDir makes a unique folder with
 * mkdtemp and deletes it recursively when destroyed. ScopedEnv saves a variable's previous value
 * and restores it. TempDataRoot joins the two by pointing XDG_DATA_HOME at a fresh folder.
 */
#include "temp_dir.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace velmora::testing {

TempDir::TempDir() {
  const char* base = std::getenv("TMPDIR");
  // An empty TMPDIR is treated as unset. mkdtemp rewrites the six X's in place, which is why the
  // buffer is passed through data().
  std::string pattern = std::string(base != nullptr && *base != '\0' ? base : "/tmp") + "/velmora-test-XXXXXX";
  if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
}

TempDir::~TempDir() {
  std::error_code ec;
  // Make every folder writable again so that removal works for non-root users too.
  for (auto it = std::filesystem::recursive_directory_iterator(path_, ec);
       !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
    if (it->is_directory(ec)) ::chmod(it->path().c_str(), 0700);
  }
  std::filesystem::remove_all(path_, ec);
}

std::string TempDir::operator/(std::string_view name) const { return path_ + "/" + std::string(name); }

ScopedEnv::ScopedEnv(const char* name, std::optional<std::string> value) : name_(name) {
  if (const char* old = std::getenv(name)) old_ = old;
  if (value)
    ::setenv(name, value->c_str(), 1);
  else
    ::unsetenv(name);
}

ScopedEnv::~ScopedEnv() {
  if (old_)
    ::setenv(name_.c_str(), old_->c_str(), 1);
  else
    ::unsetenv(name_.c_str());
}

// dir_ is declared before env_. So the folder exists before the variable points at it, and the
// variable is restored before the folder is removed.
TempDataRoot::TempDataRoot() : env_("XDG_DATA_HOME", dir_.path()) {}

std::string TempDataRoot::operator/(std::string_view name) const { return root() + "/" + std::string(name); }

void write_file(const std::string& path, std::string_view content) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(content.data(), static_cast<std::streamsize>(content.size()));
  if (!out) std::abort();
}

std::optional<std::string> read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

int file_mode(const std::string& path) {
  struct stat st;
  // Returns -1 when stat fails. Masking with 07777 keeps the permission, setuid, setgid and sticky
  // bits, so a regular file's 0100600 gives 0600.
  if (::stat(path.c_str(), &st) != 0) return -1;
  return static_cast<int>(st.st_mode & 07777);
}

bool exists(const std::string& path) {
  struct stat st;
  // lstat is used so that a dangling symbolic link still counts as existing.
  return ::lstat(path.c_str(), &st) == 0;
}

}  // namespace velmora::testing
