/*
 * Keeps one AppState, made on first use and destroyed by resetApp.
 */
#include "app.h"

#include <SQLiteCpp/SQLiteCpp.h>

namespace varnelle {
namespace {
std::unique_ptr<AppState> g_app;
}

AppState& app() {
  if (!g_app) g_app = std::make_unique<AppState>();
  return *g_app;
}

void resetApp() { g_app.reset(); }

}  // namespace varnelle
