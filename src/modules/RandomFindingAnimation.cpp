#include "modules/RandomFindingAnimation.h"

namespace varnelle {

namespace {
RandomFindingAnimation::Builder& builder() {
  static RandomFindingAnimation::Builder b;
  return b;
}
}  // namespace

void RandomFindingAnimation::setBuilder(Builder b) { builder() = std::move(b); }

RandomFindingAnimation* RandomFindingAnimation::create(platform::Group* parent) {
  return builder() ? builder()(parent) : nullptr;
}

}  // namespace varnelle
