#include "utilities/textField.h"

namespace varnelle {

void installTextFieldFactory() {
  platform::native::setTextFieldFactory([](platform::Group* parent, const platform::TextFieldOptions& o) {
    return platform::native::newNativeTextField(parent, o);
  });
}

}  // namespace varnelle
