#pragma once
// Start-up marks, for measuring a cold start from outside the process. When the
// environment variable ENGINE_MARKS_FD names an open file descriptor, the first time a
// mark is reached the line "<name> <CLOCK_MONOTONIC nanoseconds>\n" is written to it;
// otherwise a mark costs one test of a flag. Any thread may reach a mark.
namespace platform::marks {

void reach(const char* name);

}  // namespace platform::marks
