// Temporary folders and environment overrides for tests.
#pragma once

#include <optional>
#include <string>

namespace velmora::testing {

// A fresh folder under $TMPDIR (or /tmp), removed with everything in it on destruction.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::string& path() const { return path_; }
  std::string operator/(std::string_view name) const;

 private:
  std::string path_;
};

// Sets (or, with nullopt, unsets) an environment variable and restores it on destruction.
// Not thread-safe: change the environment only while no command is in flight.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, std::optional<std::string> value);
  ~ScopedEnv();
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  std::string name_;
  std::optional<std::string> old_;
};

// A temporary folder set as $XDG_DATA_HOME; root() is the data root "<tmp>/Velmora" (not created).
class TempDataRoot {
 public:
  TempDataRoot();
  const std::string& home() const { return dir_.path(); }
  std::string root() const { return dir_ / "Velmora"; }
  std::string operator/(std::string_view name) const;

 private:
  TempDir dir_;
  ScopedEnv env_;
};

// Writes `content` to `path`, replacing it. Aborts the test binary on failure.
void write_file(const std::string& path, std::string_view content);
// The whole content of `path`, or nullopt when it cannot be read.
std::optional<std::string> read_file(const std::string& path);
// The permission bits of `path`, or -1.
int file_mode(const std::string& path);
bool exists(const std::string& path);

}  // namespace velmora::testing
