#pragma once
// The platform facts the app reads, computed once per run.
#include <QString>

namespace varnelle {

struct Device {
  QString model;
  bool isSimulator = true;
  bool isApple = false;         // the model name begins with "iP"
  bool isAndroid = true;        // every other model
  double keyboardHeight = 216;  // 107 when the model name begins with "iPad"
};

const Device& device();

}  // namespace varnelle
