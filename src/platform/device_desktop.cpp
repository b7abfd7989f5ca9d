// The simulator's device: the model, environment and screen it was started with.
#include "platform/device.h"

#include "platform/runtime.h"

namespace platform::device {

QString model() { return Runtime::exists() ? Runtime::instance().options().model : QStringLiteral("Android"); }

QString environment() {
  return (!Runtime::exists() || Runtime::instance().options().simulator) ? QStringLiteral("simulator")
                                                                         : QStringLiteral("device");
}

QString platformName() {
  return model().startsWith(QLatin1String("iP")) ? QStringLiteral("ios") : QStringLiteral("android");
}

QSize pixelSize() { return Runtime::exists() ? Runtime::instance().options().screenPixels : QSize(720, 1280); }

}  // namespace platform::device
