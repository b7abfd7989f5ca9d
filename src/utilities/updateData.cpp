#include "utilities/updateData.h"

#include <QJsonArray>
#include <QJsonObject>

#include "settingsKeys.h"
#include "utilities/wordNumbering.h"

namespace varnelle {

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

}  // namespace varnelle
