#pragma once
// The log switch: plain text lines on standard error, or nothing at all.
#include <QString>
#include <functional>

namespace platform::log {

void setEnabled(bool enabled);
bool enabled();
void print(const QString& line);
// Tests capture the lines that would be written.
void setSink(std::function<void(const QString&)> sink);

}  // namespace platform::log

namespace platform {
inline void print(const QString& line) { log::print(line); }
}
