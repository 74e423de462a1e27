/*
 * Holds a path's inode open and closes such descriptors on the shared task pool, or inline when
 * posting fails.
 */
#include "core/deferred_close.h"

#include <fcntl.h>
#include <unistd.h>

#include "core/task_pool.h"

namespace velmora {

int hold_inode(const char* path) { return ::open(path, O_PATH | O_NOFOLLOW | O_CLOEXEC); }

void close_in_background(int fd) {
  if (fd < 0) return;
  if (!TaskPool::shared().post([fd] { ::close(fd); })) ::close(fd);
}

}  // namespace velmora
