/*
 * Wraps POSIX folder and file calls, returning errno values instead of throwing. make_dirs climbs
 * toward the root only when mkdir reports a missing parent, creating parents on the way back down.
 * list_folder_names and write_all reset errno or retry around calls whose failures would otherwise
 * be ambiguous.
 */
#include "util/fs.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace velmora::util {

namespace {

bool is_dir(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace

std::expected<void, int> make_dirs(const std::string& path) {
  if (::mkdir(path.c_str(), 0700) == 0) return {};
  int err = errno;
  if (err == EEXIST) {
    if (is_dir(path)) return {};
    return std::unexpected(EEXIST);
  }
  if (err != ENOENT) return std::unexpected(err);
  // A parent is missing: create it, then retry this level.
  std::size_t end = path.find_last_not_of('/');
  std::size_t slash = end == std::string::npos ? std::string::npos : path.rfind('/', end);
  // A name with no slash, or one whose parent is the root, has no parent to create here, so the
  // ENOENT is returned.
  if (slash == std::string::npos || slash == 0) return std::unexpected(err);
  if (auto parent = make_dirs(path.substr(0, slash)); !parent) return parent;
  if (::mkdir(path.c_str(), 0700) == 0) return {};
  err = errno;
  // A folder that appears between the two mkdir calls still counts as created.
  if (err == EEXIST && is_dir(path)) return {};
  return std::unexpected(err);
}

bool is_plain_name(std::string_view name) {
  return !name.empty() && name != "." && name != ".." &&
         name.find_first_of(std::string_view("/\\:\0", 4)) == std::string_view::npos;
}

std::expected<std::vector<std::string>, int> list_folder_names(const std::string& folder) {
  DIR* dir = ::opendir(folder.c_str());
  if (dir == nullptr) return std::unexpected(errno);
  std::vector<std::string> names;
  errno = 0;  // NULL from readdir alone means the end
  while (const dirent* e = ::readdir(dir)) {
    std::string_view name = e->d_name;
    if (name != "." && name != "..") names.emplace_back(name);
    errno = 0;
  }
  // errno is read before closedir so that closedir cannot overwrite it.
  const int err = errno;
  ::closedir(dir);
  if (err != 0) return std::unexpected(err);
  return names;
}

std::string join_path(const std::string& base, std::string_view name) {
  std::string out;
  // Reserving the exact size lets the three appends share one allocation.
  out.reserve(base.size() + 1 + name.size());
  out += base;
  out += '/';
  out += name;
  return out;
}

int write_all(int fd, std::string_view data) {
  while (!data.empty()) {
    ssize_t n = ::write(fd, data.data(), data.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    // Treating a zero-byte write as EIO keeps the loop from spinning forever.
    if (n == 0) return EIO;
    data.remove_prefix(static_cast<std::size_t>(n));
  }
  return 0;
}

}  // namespace velmora::util
