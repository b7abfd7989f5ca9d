#include "utilities/updateData.h"

#include <QFont>
#include <QJsonArray>
#include <QJsonObject>

#include "app.h"
#include "config.h"
#include "platform/display.h"
#include "platform/fontFaces.h"
#include "platform/log.h"
#include "platform/runtime.h"
#include "settingsKeys.h"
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

UpdateData::UpdateData() : box_(keys::settingsBox) {}

UpdateData* UpdateData::create() {
  auto* store = new UpdateData;
  if (!store->box_.load()) {
    // First run: the nine defaults, saved once together.
    store->box_.clear();
    QJsonObject defaults;
    defaults.insert(keys::testYourKnowledge, 1);
    defaults.insert(keys::practiceEnglish, 1);
    defaults.insert(keys::practiceUrdu, 1);
    defaults.insert(keys::reverseTranslation, 0);
    defaults.insert(keys::arabicTranslation, 1);
    defaults.insert(keys::autoTranslation, 1);
    defaults.insert(keys::allLessonsDownloaded, false);
    defaults.insert(keys::allDownloadInProgress, false);
    defaults.insert(keys::firstTimeAppLaunch, true);
    store->box_.setMany(defaults);
  }
  return store;
}

QJsonValue UpdateData::getValue(const QString& key) const { return box_.get(key); }

void UpdateData::setValue(const QString& key, const QJsonValue& value) {
  // An object drops an undefined value on insertion, which would leave the key in place:
  // both removals travel as null.
  store(QJsonObject{{key, value.isUndefined() ? QJsonValue(QJsonValue::Null) : value}});
}

void UpdateData::store(const QJsonObject& values) {
  // Saved also when the box already holds every value: the file may not, when an earlier
  // save failed, and writing the value again is how that save is retried.
  box_.setMany(values);
}

double UpdateData::getLessonsDownloadingProgress(int lesson) const {
  const QJsonValue v = box_.get(keys::lessonsDownloadingProgress).toArray().at(lesson - 1);
  if (v.isString()) return v.toString().toDouble();
  return v.toDouble(-1);
}

void UpdateData::setLessonsDownloadingProgress(int lesson, const QJsonValue& value) {
  QJsonArray list = box_.get(keys::lessonsDownloadingProgress).toArray();
  while (list.size() < words::kLessons) list.append(-1);
  if (lesson < 1 || lesson > words::kLessons) return;
  list[lesson - 1] = value;
  setValue(keys::lessonsDownloadingProgress, list);
}

void UpdateData::resetPerStartValues() {
  QJsonArray progress;
  for (int i = 0; i < words::kLessons; ++i) progress.append(-1);
  QJsonObject values;
  values.insert(keys::lessonsDownloadingProgress, progress);
  values.insert(keys::downloadingInProgress, false);
  values.insert(keys::allDownloadInProgress, false);
  store(values);
}

namespace {

// The background lies below every screen for the whole run, so that a screen change never
// uncovers the bare window.
void placeBackground(Runtime& rt) {
  AppState& a = app();
  a.bg = new Image(nullptr, QStringLiteral("assets/images/bg.png"), Folder::Resource, rt.contentWidth(),
                   rt.contentHeight());
  a.bg->setAnchor(0, 0);
  a.bg->setPosition(0, 0);
  a.bg->name = QStringLiteral("bg");
  rt.stage()->insert(a.bg);
}

void startBackendClient() {
  AppState& a = app();
  a.parse = ownService(new Skylet);
  a.parse->appVerisionNo = config::appVersionNo();
  a.parse->init(config::applicationId(), config::restApiKey());
  a.parse->showStatus(false);
  a.parse->showJSON(false);
}

// The layout follows the content area the engine chose for this screen; the shared values
// start empty with every run.
void setLayoutAndFonts(const Runtime& rt) {
  AppState& a = app();
  a.W = rt.contentWidth();
  a.H = rt.contentHeight();
  a.w = a.W / 2;
  a.h = a.H / 2;
  a.TransitionEffectLeft = Effect::SlideRight;
  a.TransitionEffectRight = Effect::SlideLeft;
  a.TransitionTime = 250;
  a.wrongQ.clear();
  a.downTable.clear();
  a.FONT1 = QStringLiteral("Roboto Regular");
  a.FONT2 = QStringLiteral("Roboto Thin");
  a.FONT3 = QStringLiteral("Roboto Condensed");
  a.FONT_Urdu = QStringLiteral("Jameel Noori Nastaleeq");
  // The app keeps its fonts' names; on the desktop they map to the families installed there.
  QFont::insertSubstitution(a.FONT1, QStringLiteral("Roboto"));
  QFont::insertSubstitution(a.FONT_Urdu, QStringLiteral("Noto Nastaliq Urdu"));
  // The Nastaliq's regular face itself, under the Urdu font's name, from a copy whose anchors
  // stand at their coordinates: Qt otherwise moves them to outline points that this font's
  // makers never placed for it, and a word's letters climb onto each other (وقت, ایک).
  platform::fonts::serveFromFile(a.FONT_Urdu,
                                 QStringLiteral("/usr/share/fonts/truetype/noto/NotoNastaliqUrdu-Regular.ttf"));
  // Names, messages and what users type may be Urdu in any of the other fonts, none of which
  // holds Arabic script. Left to the system's fallback, its letters come from several fonts,
  // and one that a font lacks (ہ) stands unjoined from its word: the whole script comes from
  // one font that shapes it. Loaded at the first such letter, not at start.
  const QString arabicScript = QStringLiteral("Noto Naskh Arabic");
  for (const QString& family : {a.FONT1, a.FONT2, a.FONT3, QStringLiteral("Helvetica"), QStringLiteral("Verdana")})
    QFont::insertSubstitution(family, arabicScript);
  a.isFromCropCounter = 0;
  a.isFromCrop = QVariant();
  a.theirTurnCount = 0;
}

// A device logs nothing; only Android has a hardware back key.
void setUpForDevice() {
  if (!device().isSimulator) log::setEnabled(false);
  if (device().isAndroid) {
    app().globalBackButton = nullptr;
    handleAndroidBackBtn::create();
  }
}

// Setting the word database up can take a while on the first start: the busy overlay shows
// meanwhile, and the set-up ends it. Lessons it moves from the older layout count as on the
// device, so whether every lesson is there is asked only afterwards.
void openWordDatabase() {
  app().activityIndicator->play(true, QStringLiteral("Loading"));
  bootstrapDatabase();
  utils::isAllLessonsDownloaded();
}

}  // namespace

void UpdateData::setStartValues(const std::function<void(const platform::SystemEvent&)>& onSystemEvent) {
  Runtime& rt = Runtime::instance();
  rt.setStatusBarHidden(true);
  placeBackground(rt);
  // Every text field that a screen asks the engine for is the app's.
  installTextFieldFactory();
  startBackendClient();
  setLayoutAndFonts(rt);
  app().activityIndicator = ActivityIndicator::newBig();
  setUpForDevice();
  rt.addSystemListener(onSystemEvent);
  resetPerStartValues();
  openWordDatabase();
}

}  // namespace varnelle
