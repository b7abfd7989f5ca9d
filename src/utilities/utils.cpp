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

void donateNow() {
  UpdateData* store = app().updateData;
  const QString counter = QStringLiteral("donateCounter");
  if (store->getValue(counter).isUndefined()) store->setValue(counter, 0);
  if (store->getValue(counter).toInt(0) < donateLimit) return;
  AlertCheckBox never;
  never.text = QStringLiteral("Don't show this popup again");
  never.callback = [](bool ticked) { app().updateData->setValue(QStringLiteral("neverDonate"), ticked); };
  showCustomAlert(QStringLiteral("Donate Us"), QStringLiteral("If you like this App please donate for this good cause. JazakAllah Khair"),
                  QStringList{QStringLiteral("OK"), QStringLiteral("Cancel")},
                  [](const AlertEvent& e) {
                    if (e.index != 1 && e.index != 2) return;
                    app().updateData->setValue(QStringLiteral("donateCounter"), 0);
                    if (e.index == 1) {
                      composer::Options o;
                      o.effect = app().TransitionEffectRight;
                      o.time = app().TransitionTime;
                      composer::gotoScene(QStringLiteral("Donate"), o);
                    }
                  },
                  std::nullopt, never);
}

}  // namespace varnelle::utils
