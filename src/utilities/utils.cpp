#include "utilities/utils.h"

#include "app.h"
#include "platform/composer.h"
#include "platform/log.h"
#include "platform/storage.h"
#include "utilities/updateData.h"

namespace varnelle::utils {
using namespace platform;

void gotoMenu(const GotoMenuOptions& options) {
  composer::Options o;
  o.effect = options.effect.value_or(app().TransitionEffectLeft);
  o.time = options.transTime.value_or(app().TransitionTime);
  composer::gotoScene(QStringLiteral("MainMenu"), o);
}

void setScoreOfKilledMatch() {
  // The match screen writes this file when the app goes away mid-match; the upload of
  // its score comes with the match screens.
  if (storage::exists(storage::pathForFile(QStringLiteral("matchKilled.txt"), Folder::Documents)))
    print(QStringLiteral("a killed match waits for its score upload"));
}

void donateCounterIncreament() {
  UpdateData* store = app().updateData;
  store->setValue(QStringLiteral("donateCounter"), store->getValue(QStringLiteral("donateCounter")).toInt(0) + 1);
}

}  // namespace varnelle::utils
