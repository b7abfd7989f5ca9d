#pragma once
// Facts about the device the app runs on.
#include <QSize>
#include <QString>

namespace platform::device {

QString model();         // "iPhone", "iPad", "Android", …
QString environment();   // "simulator" or "device"
QString platformName();  // "ios" or "android", from the model
QSize pixelSize();

}  // namespace platform::device
