#include "utilities/device.h"

#include <optional>

#include "app.h"
#include "platform/device.h"

namespace varnelle {
namespace {
// The facts are read once per run, from the runtime of that run.
struct DeviceRun {
  std::optional<Device> facts;
};
}  // namespace

const Device& device() {
  std::optional<Device>& facts = app().featureState<DeviceRun>().facts;
  if (!facts) {
    Device d;
    d.model = platform::device::model();
    d.isSimulator = platform::device::environment() == QLatin1String("simulator");
    d.isApple = d.model.startsWith(QLatin1String("iP"));
    d.isAndroid = !d.isApple;
    d.keyboardHeight = d.model.startsWith(QLatin1String("iPad")) ? 107 : 216;
    facts = d;
  }
  return *facts;
}

}  // namespace varnelle
