#pragma once
namespace varnelle {
// Makes every screen of the app known to the scene manager by its name.
void registerScreens();
}  // namespace varnelle
