#include "utilities/device.h"

#include <optional>

#include "platform/device.h"

namespace varnelle {
namespace {
std::optional<Device> g_device;
}

const Device& device() {
  if (!g_device) {
    Device d;
    d.model = platform::device::model();
    d.isSimulator = platform::device::environment() == QLatin1String("simulator");
    d.isApple = d.model.startsWith(QLatin1String("iP"));
    d.isAndroid = !d.isApple;
    d.keyboardHeight = d.model.startsWith(QLatin1String("iPad")) ? 107 : 216;
    g_device = d;
  }
  return *g_device;
}

void resetDevice() { g_device.reset(); }

}  // namespace varnelle
