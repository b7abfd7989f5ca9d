#include "utilities/dbBootstrap.h"

#include <SQLiteCpp/SQLiteCpp.h>

#include "app.h"
#include "platform/log.h"
#include "platform/storage.h"
#include "utilities/ActivityIndicator.h"
#include "utilities/ego.h"

namespace varnelle {
using namespace platform;

void bootstrapDatabase() {
  const QString name = QStringLiteral("TehmarDictionary");
  ego::copyFile(name, Folder::Resource, name, Folder::Documents, false);
  const QString path = storage::pathForFile(name, Folder::Documents);
  try {
    if (storage::exists(path))
      app().db = std::make_unique<SQLite::Database>(path.toStdString(), SQLite::OPEN_READWRITE);
    else
      print(QStringLiteral("the word database is missing; screens will find no words"));
  } catch (const std::exception& e) {
    print(QStringLiteral("the word database cannot be opened: %1").arg(QString::fromUtf8(e.what())));
    app().db.reset();
  }
  if (app().activityIndicator) app().activityIndicator->stop();
}

void closeDatabase() {
  if (app().db) {
    app().db.reset();
    print(QStringLiteral("word database closed"));
  }
}

}  // namespace varnelle
