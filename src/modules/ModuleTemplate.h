#pragma once
// The starting point of a new component: options in, an empty display group out.
#include <QVariantMap>

namespace platform {
class Group;
}

namespace varnelle::ModuleTemplate {

platform::Group* create(platform::Group* parent, const QVariantMap& options = {});

}  // namespace varnelle::ModuleTemplate
