#pragma once
// What a screen offers the alert dialog: the dialog tells the screen it was opened over
// when it has closed. The dialog lives in this layer and the screens above it, so the
// screens implement this interface rather than the dialog knowing them.

namespace varnelle {

class AlertHost {
 public:
  virtual ~AlertHost() = default;
  // An alert dialog that was opened over this screen has closed, by any road (a screen
  // that hid its text fields for it shows them again here).
  virtual void alertClosed() {}
};

}  // namespace varnelle
