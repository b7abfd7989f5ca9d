/*
 * Makes an empty group under the given parent; the options are not read.
 */
#include "modules/ModuleTemplate.h"

#include "platform/display.h"

namespace varnelle::ModuleTemplate {

platform::Group* create(platform::Group* parent, const QVariantMap& options) {
  (void)options;
  return new platform::Group(parent);
}

}  // namespace varnelle::ModuleTemplate
