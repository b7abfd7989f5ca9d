/*
 * Keeps the switch and the sink as process-wide state that print() consults on each call; the
 * switch comes first, so a disabled log reaches neither the sink nor standard error.
 */
#include "platform/log_desktop.h"

#include <cstdio>

namespace platform::log {
namespace {
bool g_enabled = true;
std::function<void(const QString&)> g_sink;
}  // namespace

void setEnabled(bool on) { g_enabled = on; }
bool enabled() { return g_enabled; }
void desktop::setSink(std::function<void(const QString&)> sink) { g_sink = std::move(sink); }

void print(const QString& line) {
  if (!g_enabled) return;
  if (g_sink) {
    g_sink(line);
    return;
  }
  const QByteArray bytes = line.toUtf8();
  std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stderr);
  std::fputc('\n', stderr);
}

}  // namespace platform::log
