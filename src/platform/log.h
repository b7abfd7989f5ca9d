#pragma once
// The log switch: plain text lines, or nothing at all.
#include <QString>

namespace platform::log {

void setEnabled(bool enabled);
bool enabled();
void print(const QString& line);

}  // namespace platform::log

namespace platform {
inline void print(const QString& line) { log::print(line); }
}  // namespace platform
