#include "core/durable_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <sys/random.h>

#include <cerrno>
#include <chrono>
#include <cstdint>

#include <fmt/format.h>

namespace velmora {
namespace {

bool holds_nul(const std::string& path) { return path.find('\0') != std::string::npos; }

// Closes a descriptor on scope exit unless released.
class Fd {
 public:
  explicit Fd(int fd) : fd_(fd) {}
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  ~Fd() {
    if (fd_ >= 0) ::close(fd_);
  }
  int get() const { return fd_; }
  // Closes now and reports close's own failure.
  int close() {
    int rc = ::close(fd_);
    fd_ = -1;
    return rc;
  }

 private:
  int fd_;
};

// Writes every byte, looping on short writes and EINTR; returns 0 or the errno.
int write_all(int fd, std::string_view bytes) {
  const char* p = bytes.data();
  std::size_t left = bytes.size();
  while (left > 0) {
    ssize_t n = ::write(fd, p, left);
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    p += n;
    left -= static_cast<std::size_t>(n);
  }
  return 0;
}

int fsync_retrying(int fd) {
  while (::fsync(fd) != 0) {
    if (errno != EINTR) return errno;
  }
  return 0;
}

std::string folder_of(const std::string& path) {
  auto slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

std::expected<void, DurableError> fail(DurableStage stage, int errnum) {
  return std::unexpected(DurableError{stage, errnum});
}

// Writes, syncs and closes `file` (open on `temp_path`), renames it over `path` and syncs the
// folder.
std::expected<void, DurableError> write_and_rename(Fd& file, const std::string& path, const std::string& temp_path,
                                                   std::string_view bytes) {
  if (int err = write_all(file.get(), bytes)) return fail(DurableStage::kTemporary, err);
  if (int err = fsync_retrying(file.get())) return fail(DurableStage::kTemporary, err);
  if (file.close() != 0 && errno != EINTR) return fail(DurableStage::kTemporary, errno);

  if (::rename(temp_path.c_str(), path.c_str()) != 0) return fail(DurableStage::kRename, errno);
  Fd folder(::open(folder_of(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (folder.get() < 0) return fail(DurableStage::kRename, errno);
  if (int err = fsync_retrying(folder.get())) return fail(DurableStage::kRename, err);
  return {};
}

// ".{16 hex}.tmp" from the kernel's random source.
std::string random_temp_name() {
  std::uint64_t bits = 0;
  auto* p = reinterpret_cast<unsigned char*>(&bits);
  std::size_t got = 0;
  while (got < sizeof bits) {
    ssize_t n = ::getrandom(p + got, sizeof bits - got, 0);
    if (n > 0) got += static_cast<std::size_t>(n);
    else if (n < 0 && errno != EINTR) break;  // never on Linux ≥ 3.17; fall back to the clock
  }
  if (got < sizeof bits) bits ^= static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
  return fmt::format(".{:016x}.tmp", bits);
}

}  // namespace

std::expected<void, DurableError> write_file_durably(const std::string& path, const std::string& temp_path,
                                                     std::string_view bytes) {
  if (holds_nul(path) || holds_nul(temp_path)) return fail(DurableStage::kTemporary, EINVAL);
  Fd file(::open(temp_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600));
  if (file.get() < 0) return fail(DurableStage::kTemporary, errno);
  return write_and_rename(file, path, temp_path, bytes);
}

std::expected<void, DurableError> replace_file_durably(const std::string& path, std::string_view bytes) {
  if (holds_nul(path)) return fail(DurableStage::kTemporary, EINVAL);
  const std::string folder = folder_of(path);
  std::string temp_path;
  int fd = -1;
  do {
    temp_path = folder + "/" + random_temp_name();
    fd = ::open(temp_path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  } while (fd < 0 && errno == EEXIST);
  if (fd < 0) return fail(DurableStage::kTemporary, errno);
  Fd file(fd);
  auto done = write_and_rename(file, path, temp_path, bytes);
  if (!done) ::unlink(temp_path.c_str());  // after a rename the name is gone and no one else uses it
  return done;
}

std::expected<void, int> write_whole_file(const std::string& path, std::string_view bytes, bool sync) {
  if (holds_nul(path)) return std::unexpected(EINVAL);
  Fd file(::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600));
  if (file.get() < 0) return std::unexpected(errno);
  if (int err = write_all(file.get(), bytes)) return std::unexpected(err);
  if (sync) {
    if (int err = fsync_retrying(file.get())) return std::unexpected(err);
  }
  if (file.close() != 0 && errno != EINTR) return std::unexpected(errno);
  return {};
}

std::expected<std::string, int> read_whole_file(const std::string& path) {
  if (holds_nul(path)) return std::unexpected(EINVAL);
  Fd file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (file.get() < 0) return std::unexpected(errno);
  struct stat st {};
  if (::fstat(file.get(), &st) != 0) return std::unexpected(errno);
  std::string out;
  // st_size is only a hint (the file may change); read until end of file.
  std::size_t capacity = st.st_size > 0 ? static_cast<std::size_t>(st.st_size) + 1 : 4096;
  out.resize(capacity);
  std::size_t used = 0;
  for (;;) {
    if (used == out.size()) out.resize(out.size() * 2);
    ssize_t n = ::read(file.get(), out.data() + used, out.size() - used);
    if (n < 0) {
      if (errno == EINTR) continue;
      return std::unexpected(errno);
    }
    if (n == 0) break;
    used += static_cast<std::size_t>(n);
  }
  out.resize(used);
  return out;
}

}  // namespace velmora
