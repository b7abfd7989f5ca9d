#include "app.h"

#include <SQLiteCpp/SQLiteCpp.h>

#include "utilities/ActivityIndicator.h"
#include "utilities/NotificationsController.h"
#include "utilities/skylet.h"
#include "utilities/updateData.h"

namespace varnelle {
namespace {
AppState* g_app = nullptr;
}

AppState& app() {
  if (!g_app) g_app = new AppState;
  return *g_app;
}

void resetApp() {
  if (!g_app) return;
  delete g_app->notification;
  delete g_app->parse;
  delete g_app->updateData;
  // The busy overlay and the background are display objects: the stage owns them.
  delete g_app;
  g_app = nullptr;
}

}  // namespace varnelle
