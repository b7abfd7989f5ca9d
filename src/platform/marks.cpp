/*
 * Writes a mark's name and time once per process to a descriptor that is read from the environment
 * on first use; one lock covers the duplicate check and the write.
 */
#include "platform/marks.h"

#include <time.h>
#include <unistd.h>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <set>
#include <string>

namespace platform::marks {
namespace {
int markFd() {
  static const int fd = [] {
    const char* v = std::getenv("ENGINE_MARKS_FD");
    return v && *v ? std::atoi(v) : -1;
  }();
  return fd;
}
}  // namespace

void reach(const char* name) {
  const int fd = markFd();
  if (fd < 0) return;
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  static std::mutex lock;
  static std::set<std::string> reached;
  const std::lock_guard<std::mutex> guard(lock);
  if (!reached.insert(name).second) return;
  char line[160];
  const int n = std::snprintf(line, sizeof line, "%s %lld\n", name, (long long)t.tv_sec * 1000000000LL + t.tv_nsec);
  // snprintf returns the length it wanted, so a longer line is cut to the 159 characters the
  // buffer holds.
  if (n > 0) (void)!::write(fd, line, size_t(std::min<int>(n, int(sizeof line) - 1)));
}

}  // namespace platform::marks
