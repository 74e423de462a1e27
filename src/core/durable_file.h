// Crash-safe file replacement: after a crash or power cut the target holds either its whole old
// content or the whole new one, never a mix and never an empty file.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

namespace velmora {

// Where a durable write stopped. Either way no temporary file that the write created stays
// behind: a write that fails frees the space it took before it reports.
enum class DurableStage {
  kTemporary,  // opening, writing, syncing or closing the temporary file; the target is untouched
  kRename,     // renaming over the target or syncing its folder
};

struct DurableError {
  DurableStage stage;
  int errnum;  // the failing call's errno
};

// Writes `bytes` to `temp_path` (created or truncated, mode 0600 before the umask), fsyncs and
// closes it, renames it over `path` and fsyncs the folder that holds `path`. Both paths must lie
// in the same folder. A path holding NUL fails with EINVAL before anything is opened. Any later
// failure before the rename removes the temporary file (best effort). Creates no folder. Callers
// serialise writes that share a temporary path.
std::expected<void, DurableError> write_file_durably(const std::string& path, const std::string& temp_path,
                                                     std::string_view bytes);

// A durable write in two halves, so that other work can run while its bytes travel to the disk:
// the factories write the bytes to the temporary file and ask the kernel to start writing them
// out; commit() fsyncs and closes it, renames it over the target and fsyncs the folder. The
// halves of write_file_durably and replace_file_durably, with their rules and errors. Move-only;
// dropped before its commit renamed it, a staged file removes its temporary file.
class StagedFile {
 public:
  // write_file_durably's first half.
  static std::expected<StagedFile, DurableError> create(std::string path, std::string temp_path,
                                                        std::string_view bytes);
  // replace_file_durably's first half, the temporary file named "{temp_prefix}.{16 hex digits}.tmp"
  // (temp_prefix: a path in the folder of `path`, or that folder with a final "/").
  static std::expected<StagedFile, DurableError> create_exclusive(std::string path, std::string_view temp_prefix,
                                                                  std::string_view bytes);

  StagedFile(StagedFile&& other) noexcept;
  StagedFile& operator=(StagedFile&&) = delete;
  ~StagedFile();

  // Call once.
  std::expected<void, DurableError> commit();

 private:
  StagedFile(std::string path, std::string temp_path, int fd)
      : path_(std::move(path)), temp_path_(std::move(temp_path)), fd_(fd), owns_temp_(true) {}
  // Writes `bytes` into the new file and starts their write-back.
  static std::expected<StagedFile, DurableError> fill(StagedFile file, std::string_view bytes);

  std::string path_;
  std::string temp_path_;
  int fd_;
  bool owns_temp_;  // the temporary file is still ours: removed unless a commit renames it
};

// Creates or truncates `path` (mode 0600 before the umask), writes every byte (looping on short
// writes and EINTR), fsyncs it when `sync` and closes it; returns the errno of the failing call.
// No temporary file: a failure can leave a partial file. NUL in `path` fails with EINVAL.
std::expected<void, int> write_whole_file(const std::string& path, std::string_view bytes, bool sync);

// write_file_durably with a temporary file of its own in the folder of `path`: created exclusively
// (O_EXCL, O_NOFOLLOW) under a random name ".{16 hex digits}.tmp", a new name on EEXIST, so
// concurrent writers of one path never share a temporary file and the last rename wins. The name
// does not depend on `path`'s own name. Any failure removes the temporary file (best effort).
// Creates no folder.
std::expected<void, DurableError> replace_file_durably(const std::string& path, std::string_view bytes);

// `name` without the suffix ".{16 hex digits}.tmp" that create_exclusive and replace_file_durably
// give their temporary files, or nothing when `name` does not end so.
std::optional<std::string_view> exclusive_temp_stem(std::string_view name);

// The whole content of the regular file at `path` (links followed), or the errno of the failing
// call. A path holding NUL fails with EINVAL before anything is opened. Anything but a regular file
// is refused before a byte is read, so that a device or a FIFO can neither feed the read without
// end nor hold it: EISDIR for a folder, ENODEV for a device, EINVAL for the rest (a FIFO). The
// open never waits.
std::expected<std::string, int> read_whole_file(const std::string& path);

// As read_whole_file, but a file of more than `limit` bytes fails with EFBIG: by its size before a
// byte is read, or as soon as the read passes the limit (a file that grows meanwhile).
std::expected<std::string, int> read_whole_file(const std::string& path, std::uint64_t limit);

}  // namespace velmora
