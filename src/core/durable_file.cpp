#include "core/durable_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <sys/random.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <utility>

#include <fmt/format.h>

#include "core/deferred_close.h"
#include "util/fs.h"

namespace velmora {
namespace {

bool holds_nul(std::string_view path) { return path.find('\0') != std::string_view::npos; }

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

// Asks the kernel to start writing the file's dirty pages now, so that the fsync that follows
// waits less; only a hint, so its failure (e.g. on a file system without write-back) is ignored.
void start_writeback(int fd) { (void)::sync_file_range(fd, 0, 0, SYNC_FILE_RANGE_WRITE); }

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

// Why a file of this kind is not read: a folder as read(2) would say, a device as one that
// cannot be read as a file, anything else (a FIFO, a socket) as an invalid argument.
int not_regular_errno(mode_t mode) {
  if (S_ISDIR(mode)) return EISDIR;
  if (S_ISCHR(mode) || S_ISBLK(mode)) return ENODEV;
  return EINVAL;
}

std::unexpected<DurableError> fail(DurableStage stage, int errnum) {
  return std::unexpected(DurableError{stage, errnum});
}

constexpr std::size_t kTempHexDigits = 16;
constexpr std::string_view kTempExtension = ".tmp";

// ".{16 hex}.tmp" from the kernel's random source.
std::string random_temp_name() {
  std::uint64_t bits = 0;
  auto* p = reinterpret_cast<unsigned char*>(&bits);
  std::size_t got = 0;
  while (got < sizeof bits) {
    ssize_t n = ::getrandom(p + got, sizeof bits - got, 0);
    if (n > 0)
      got += static_cast<std::size_t>(n);
    else if (n < 0 && errno != EINTR)
      break;  // never on Linux ≥ 3.17; fall back to the clock
  }
  if (got < sizeof bits)
    bits ^= static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
  return fmt::format(".{:0{}x}{}", bits, kTempHexDigits, kTempExtension);
}

}  // namespace

std::expected<StagedFile, DurableError> StagedFile::create(std::string path, std::string temp_path,
                                                           std::string_view bytes) {
  if (holds_nul(path) || holds_nul(temp_path)) return fail(DurableStage::kTemporary, EINVAL);
  int fd = ::open(temp_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) return fail(DurableStage::kTemporary, errno);
  return fill(StagedFile(std::move(path), std::move(temp_path), fd), bytes);
}

std::expected<StagedFile, DurableError> StagedFile::create_exclusive(std::string path, std::string_view temp_prefix,
                                                                     std::string_view bytes) {
  if (holds_nul(path) || holds_nul(temp_prefix)) return fail(DurableStage::kTemporary, EINVAL);
  std::string temp_path;
  int fd = -1;
  do {
    temp_path = fmt::format("{}{}", temp_prefix, random_temp_name());
    fd = ::open(temp_path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  } while (fd < 0 && errno == EEXIST);
  if (fd < 0) return fail(DurableStage::kTemporary, errno);
  return fill(StagedFile(std::move(path), std::move(temp_path), fd), bytes);
}

std::expected<StagedFile, DurableError> StagedFile::fill(StagedFile file, std::string_view bytes) {
  if (int err = util::write_all(file.fd_, bytes)) return fail(DurableStage::kTemporary, err);
  start_writeback(file.fd_);
  return file;
}

StagedFile::StagedFile(StagedFile&& other) noexcept
    : path_(std::move(other.path_)),
      temp_path_(std::move(other.temp_path_)),
      fd_(std::exchange(other.fd_, -1)),
      owns_temp_(std::exchange(other.owns_temp_, false)) {}

StagedFile::~StagedFile() {
  if (fd_ >= 0) ::close(fd_);
  if (owns_temp_) ::unlink(temp_path_.c_str());  // best effort; after a rename the name is gone
}

std::expected<void, DurableError> StagedFile::commit() {
  if (int err = fsync_retrying(fd_)) return fail(DurableStage::kTemporary, err);
  const int closed = ::close(std::exchange(fd_, -1));
  if (closed != 0 && errno != EINTR) return fail(DurableStage::kTemporary, errno);

  // The replaced file's blocks are freed when `replaced` closes, off this path.
  const int replaced = hold_inode(path_.c_str());
  const int renamed = ::rename(temp_path_.c_str(), path_.c_str());
  const int rename_errno = errno;
  close_in_background(replaced);
  if (renamed != 0) return fail(DurableStage::kRename, rename_errno);
  owns_temp_ = false;  // the name is the target's now
  Fd folder(::open(folder_of(path_).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (folder.get() < 0) return fail(DurableStage::kRename, errno);
  if (int err = fsync_retrying(folder.get())) return fail(DurableStage::kRename, err);
  return {};
}

std::expected<void, DurableError> write_file_durably(const std::string& path, const std::string& temp_path,
                                                     std::string_view bytes) {
  auto staged = StagedFile::create(path, temp_path, bytes);
  if (!staged) return std::unexpected(staged.error());
  return staged->commit();
}

std::expected<void, DurableError> replace_file_durably(const std::string& path, std::string_view bytes) {
  auto staged = StagedFile::create_exclusive(path, folder_of(path) + "/", bytes);
  if (!staged) return std::unexpected(staged.error());
  return staged->commit();
}

std::expected<void, int> write_whole_file(const std::string& path, std::string_view bytes, bool sync) {
  if (holds_nul(path)) return std::unexpected(EINVAL);
  Fd file(::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600));
  if (file.get() < 0) return std::unexpected(errno);
  if (int err = util::write_all(file.get(), bytes)) return std::unexpected(err);
  if (sync) {
    if (int err = fsync_retrying(file.get())) return std::unexpected(err);
  }
  if (file.close() != 0 && errno != EINTR) return std::unexpected(errno);
  return {};
}

std::optional<std::string_view> exclusive_temp_stem(std::string_view name) {
  constexpr std::size_t kSuffix = 1 + kTempHexDigits + kTempExtension.size();
  if (name.size() < kSuffix || !name.ends_with(kTempExtension)) return std::nullopt;
  const std::string_view stem = name.substr(0, name.size() - kSuffix);
  const std::string_view dot_hex = name.substr(stem.size(), 1 + kTempHexDigits);
  if (dot_hex[0] != '.') return std::nullopt;
  for (char c : dot_hex.substr(1)) {
    if (!(c >= '0' && c <= '9') && !(c >= 'a' && c <= 'f')) return std::nullopt;
  }
  return stem;
}

std::expected<std::string, int> read_whole_file(const std::string& path) { return read_whole_file(path, UINT64_MAX); }

std::expected<std::string, int> read_whole_file(const std::string& path, std::uint64_t limit) {
  if (holds_nul(path)) return std::unexpected(EINVAL);
  // Without blocking: opening a FIFO that nobody writes to would wait for a writer.
  Fd file(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
  if (file.get() < 0) return std::unexpected(errno);
  struct stat st {};
  if (::fstat(file.get(), &st) != 0) return std::unexpected(errno);
  if (!S_ISREG(st.st_mode)) return std::unexpected(not_regular_errno(st.st_mode));
  if (static_cast<std::uint64_t>(st.st_size) > limit) return std::unexpected(EFBIG);
  const int flags = ::fcntl(file.get(), F_GETFL);
  if (flags < 0 || ::fcntl(file.get(), F_SETFL, flags & ~O_NONBLOCK) != 0) return std::unexpected(errno);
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
    if (used > limit) return std::unexpected(EFBIG);
  }
  out.resize(used);
  return out;
}

}  // namespace velmora
