#include "support/standIn.h"

#include "support/driver.h"

namespace testsupport {

namespace {
// What the stand-in that openStandIn goes to builds, for that one screen change.
std::function<void(platform::Group*)> g_build;
}  // namespace

void StandIn::create(const platform::SceneEvent&) {
  if (g_build) g_build(view);
}

void openStandIn(AppDriver& d, const QString& name, std::function<void(platform::Group*)> build) {
  g_build = std::move(build);
  platform::composer::gotoScene(name, {});
  d.advance(20);
  g_build = nullptr;
}

}  // namespace testsupport
