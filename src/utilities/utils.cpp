#include "utilities/utils.h"

#include "app.h"
#include "platform/composer.h"
#include "platform/log.h"
#include "platform/storage.h"
#include "utilities/updateData.h"
#include "utilities/wordNumbering.h"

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

bool isLessonPresent(int lesson) {
  if (lesson == 1) return true;
  const int last = words::lastWord(lesson);
  const QString folder = QStringLiteral("lesson%1/").arg(lesson);
  return storage::isReadable(storage::pathForFile(folder + QStringLiteral("%1.png").arg(last), Folder::Documents)) &&
         storage::isReadable(storage::pathForFile(folder + QStringLiteral("%1.mp3").arg(last), Folder::Documents));
}

bool isAllLessonsDownloaded() {
  UpdateData* store = app().updateData;
  store->setValue(QStringLiteral("allLessonsDownloaded"), true);
  for (int lesson = 2; lesson <= words::kLessons; ++lesson) {
    if (!isLessonPresent(lesson)) {
      store->setValue(QStringLiteral("allLessonsDownloaded"), false);
      break;
    }
  }
  return store->getValue(QStringLiteral("allLessonsDownloaded")).toBool();
}

}  // namespace varnelle::utils
