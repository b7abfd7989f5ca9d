#include "utilities/updateData.h"

#include <QFont>
#include <QJsonArray>
#include <QJsonObject>

#include "app.h"
#include "config.h"
#include "platform/display.h"
#include "platform/log.h"
#include "platform/runtime.h"
#include "utilities/ActivityIndicator.h"
#include "utilities/NavBar.h"
#include "utilities/dbBootstrap.h"
#include "utilities/device.h"
#include "utilities/skylet.h"
#include "utilities/textField.h"
#include "utilities/utilsData.h"
#include "utilities/wordNumbering.h"

namespace varnelle {
using namespace platform;

UpdateData::UpdateData() : box_(QStringLiteral("data")) {}

UpdateData* UpdateData::create() {
  auto* store = new UpdateData;
  if (!store->box_.load()) {
    // First run: the nine defaults, saved once together.
    store->box_.clear();
    QJsonObject defaults;
    defaults.insert(QStringLiteral("testYourKnowledge"), 1);
    defaults.insert(QStringLiteral("practiceEnglish"), 1);
    defaults.insert(QStringLiteral("practiceUrdu"), 1);
    defaults.insert(QStringLiteral("reverseTranslation"), 0);
    defaults.insert(QStringLiteral("arabicTranslation"), 1);
    defaults.insert(QStringLiteral("autoTranslation"), 1);
    defaults.insert(QStringLiteral("allLessonsDownloaded"), false);
    defaults.insert(QStringLiteral("allDownloadInProgress"), false);
    defaults.insert(QStringLiteral("firstTimeAppLaunch"), true);
    store->box_.setMany(defaults);
  }
  return store;
}

QJsonValue UpdateData::getValue(const QString& key) const { return box_.get(key); }

void UpdateData::setValue(const QString& key, const QJsonValue& value) { store(QJsonObject{{key, value}}); }

void UpdateData::store(const QJsonObject& values) {
  QJsonObject changed;
  for (auto it = values.begin(); it != values.end(); ++it) {
    // Undefined and null both mean "no such key".
    const bool removes = it.value().isUndefined() || it.value().isNull();
    const QJsonValue held = box_.get(it.key());
    if (removes ? !held.isUndefined() : held != it.value()) changed.insert(it.key(), it.value());
  }
  if (!changed.isEmpty()) box_.setMany(changed);
}

double UpdateData::getLessonsDownloadingProgress(int lesson) const {
  const QJsonValue v = box_.get(QStringLiteral("lessonsDownloadingProgress")).toArray().at(lesson - 1);
  if (v.isString()) return v.toString().toDouble();
  return v.toDouble(-1);
}

void UpdateData::setLessonsDownloadingProgress(int lesson, const QJsonValue& value) {
  QJsonArray list = box_.get(QStringLiteral("lessonsDownloadingProgress")).toArray();
  while (list.size() < words::kLessons) list.append(-1);
  if (lesson < 1 || lesson > words::kLessons) return;
  list[lesson - 1] = value;
  setValue(QStringLiteral("lessonsDownloadingProgress"), list);
}

void UpdateData::resetPerStartValues() {
  QJsonArray progress;
  for (int i = 0; i < words::kLessons; ++i) progress.append(-1);
  QJsonObject values;
  values.insert(QStringLiteral("lessonsDownloadingProgress"), progress);
  values.insert(QStringLiteral("downloadingInProgress"), false);
  values.insert(QStringLiteral("allDownloadInProgress"), false);
  store(values);
}

void UpdateData::setStartValues(const std::function<void(const platform::SystemEvent&)>& onSystemEvent) {
  AppState& a = app();
  Runtime& rt = Runtime::instance();
  // 1. No status bar.
  rt.setStatusBarHidden(true);
  // 2. The permanent background, below every screen.
  a.bg = new Image(nullptr, QStringLiteral("assets/images/bg.png"), Folder::Resource, rt.contentWidth(), rt.contentHeight());
  a.bg->setAnchor(0, 0);
  a.bg->setPosition(0, 0);
  a.bg->name = QStringLiteral("bg");
  rt.stage()->insert(a.bg);
  // 3. Every text field the screens ask for is the app's.
  installTextFieldFactory();
  // 4. The widget library, SQLite and JSON are linked into every module.
  // 5. The backend client.
  a.parse = ownService(new Skylet);
  a.parse->appVerisionNo = config::appVersionNo();
  a.parse->init(config::applicationId(), config::restApiKey());
  a.parse->showStatus(false);
  a.parse->showJSON(false);
  // 6. Layout, transitions, shared state and fonts.
  a.W = rt.contentWidth();
  a.H = rt.contentHeight();
  a.w = a.W / 2;
  a.h = a.H / 2;
  a.TransitionEffectLeft = QStringLiteral("slideRight");
  a.TransitionEffectRight = QStringLiteral("slideLeft");
  a.TransitionTime = 250;
  a.wrongQ.clear();
  a.downTable.clear();
  a.FONT1 = QStringLiteral("Roboto Regular");
  a.FONT2 = QStringLiteral("Roboto Thin");
  a.FONT3 = QStringLiteral("Roboto Condensed");
  a.FONT_Urdu = QStringLiteral("Jameel Noori Nastaleeq");
  QFont::insertSubstitution(a.FONT1, QStringLiteral("Roboto"));
  QFont::insertSubstitution(a.FONT_Urdu, QStringLiteral("Noto Nastaliq Urdu"));
  a.isFromCropCounter = 0;
  a.isFromCrop = QVariant();
  a.theirTurnCount = 0;
  // 7. The palette, device facts and shared modules are loaded with the app; the busy overlay.
  (void)device();
  a.activityIndicator = ActivityIndicator::newBig();
  // 8. Nothing is logged on a device.
  if (!device().isSimulator) log::setEnabled(false);
  // 9. The hardware back key on Android.
  if (device().isAndroid) {
    a.globalBackButton = nullptr;
    handleAndroidBackBtn::create();
  }
  // 10. Application events.
  rt.addSystemListener(onSystemEvent);
  // 11. Per-start values.
  resetPerStartValues();
  // 12. The busy overlay while the word database is set up.
  a.activityIndicator->play(true, QStringLiteral("Loading"));
  // 14. The word database. Lessons it moves from the older layout count in step 13,
  // which therefore runs after it.
  bootstrapDatabase();
  // 13. Whether every lesson is on the device.
  utils::isAllLessonsDownloaded();
}

}  // namespace varnelle
