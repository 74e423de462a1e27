// Freeing replaced and removed files off the caller's path.
#pragma once

namespace velmora {

// An O_PATH descriptor of `path` itself (a symbolic link is not followed), or -1 when there is
// nothing there. While it is open, a rename over `path` or an unlink of it leaves the old file's
// blocks allocated; the kernel frees them when the descriptor closes.
int hold_inode(const char* path);

// Closes `fd` on a task-pool worker, or here when no worker can be started; a negative fd is
// ignored. Freeing a multi-MB file's blocks takes milliseconds that the caller need not wait for.
void close_in_background(int fd);

}  // namespace velmora
