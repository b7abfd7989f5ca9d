#include "utilities/downloadUserPhotos.h"

#include <QCryptographicHash>
#include <QUrl>

#include "platform/log.h"
#include "platform/network.h"
#include "utilities/ActivityIndicator.h"

namespace varnelle::downloadUserPhotos {
using namespace platform;

namespace {

int normalTag(const Options& o) {
  const int tag = o.photoTag.value_or(1);
  return tag == -1 ? 0 : tag;
}

bool safeName(const QString& name) {
  if (name.isEmpty() || name.startsWith(QLatin1Char('.'))) return false;
  for (QChar c : name) {
    const ushort u = c.unicode();
    const bool ok =
        (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u == '.' || u == '_' || u == '-';
    if (!ok) return false;
  }
  return true;
}

// Only pictures on the web are fetched: no local files, no other schemes.
bool fetchable(const QString& address) {
  const QUrl url(address, QUrl::StrictMode);
  const QString scheme = url.scheme().toLower();
  return url.isValid() && !url.host().isEmpty() &&
         (scheme == QLatin1String("http") || scheme == QLatin1String("https"));
}

void startDownload(const Options& o) {
  const QString relative = cachePath(o.photoName);
  // The folder has to exist before the reply is written into it.
  storage::makeDir(storage::pathForFile(kCacheFolder, Folder::Documents));
  network::Request r;
  r.url = o.fileURL;
  r.responseFile = storage::pathForFile(relative, Folder::Documents);
  r.progress = network::Progress::Download;
  // Copied because the reply arrives after the caller's options are gone.
  auto done = o.onComplete;
  network::request(r, [relative, done](const network::Event& e) {
    if (e.phase == QLatin1String("began")) {
      print(QStringLiteral("photo download began"));
      return;
    }
    if (e.phase != QLatin1String("ended")) return;
    if (e.isError) {
      print(QStringLiteral("Network error - download failed"));
      return;
    }
    // The engine replaces the cached file only with the whole body of a 2xx reply; an
    // error page never reaches the cache.
    if (e.responseFile.isEmpty()) {
      print(QStringLiteral("photo download failed with status %1").arg(e.status));
      return;
    }
    // Has to come before done, which builds an Image from this same path; a tag 0 picture is
    // fetched again over its earlier file.
    Image::forget(relative, Folder::Documents);
    if (done) done(Location{relative, Folder::Documents});
  });
}

}  // namespace

QString cacheFileName(const QString& photoName) {
  const QString name = photoName.isEmpty() ? QStringLiteral("guest") : photoName;
  if (safeName(name)) return name;
  return QStringLiteral("h-") +
         QString::fromLatin1(QCryptographicHash::hash(name.toUtf8(), QCryptographicHash::Sha1).toHex());
}

QString cachePath(const QString& photoName) { return kCacheFolder + QLatin1Char('/') + cacheFileName(photoName); }

Decision downloadFile(const Options& o) {
  const int tag = normalTag(o);
  const QString relative = cachePath(o.photoName);
  if (tag == 1 && storage::exists(storage::pathForFile(relative, Folder::Documents)))
    return {QStringLiteral("found"), Location{relative, Folder::Documents}};
  // Tested before the address, so a user with tag 2 gets the avatar even when fileURL is filled
  // in.
  if (tag > 1) return {QStringLiteral("localImage"), Location{kDefaultAvatar, Folder::Resource}};
  if (!o.fileURL.isEmpty()) {
    if (!fetchable(o.fileURL)) {
      print(QStringLiteral("photo address refused: only http and https pictures are fetched"));
      // Same result as for an empty address, which makes getUserPhoto take the spinner away.
      return {QStringLiteral("url missing"), std::nullopt};
    }
    if (tag == 0 || tag == 1) startDownload(o);
    return {QStringLiteral("not found"), std::nullopt};
  }
  return {QStringLiteral("url missing"), std::nullopt};
}

PhotoGroup* getUserPhoto(Group* parent, Options o) {
  if (o.photoTag && *o.photoTag == -1) o.photoTag = 0;
  if (o.photoName.isEmpty()) o.photoName = QStringLiteral("guest");
  auto* g = new PhotoGroup(parent);
  g->name = QStringLiteral("userPhoto");
  if (o.size) {
    o.width = o.height = *o.size;
    g->placeholder = new Image(g, kDefaultAvatar, Folder::Resource, o.width, o.height);
  } else {
    g->placeholder = new Rect(g, 0, 0, o.width, o.height);
    g->placeholder->setFill(Color(0.8, 0.8, 0.8));
  }
  g->photoWidth = o.width;
  g->photoHeight = o.height;
  g->spinner = ActivityIndicator::newSmall(g);
  g->spinner->play(0, 0);

  // The picture shows first, then the caller hears of it; a group that has gone by then
  // shows nothing (the file stays in the cache).
  QPointer<PhotoGroup> self(g);
  auto show = [self, callerDone = std::move(o.onComplete)](const Location& where) {
    if (!self) return;
    self->setImage(where);
    if (callerDone) callerDone(where);
  };
  // A user's photo (up to 720 pixels a side) is decoded on a worker before it is shown:
  // decoded at its first drawing it would hold up the frame, and a list builds its rows and
  // gets their pictures while it scrolls. The spinner turns until then. So is a fetched
  // one, and one in the cache that no picture has shown since the start.
  auto decodeThenShow = [self, show](const Location& where) {
    if (self) Image::decodeThen(where.path, where.dir, self, [show, where] { show(where); });
  };
  o.onComplete = decodeThenShow;
  const Decision d = downloadFile(o);
  if (d.location && d.result == QLatin1String("found") && !Image::hasPixels(d.location->path, d.location->dir)) {
    decodeThenShow(*d.location);
  } else if (d.location) {
    show(*d.location);
  } else if (d.result == QLatin1String("url missing")) {
    g->removeLoading();
  }
  return g;
}

void PhotoGroup::removeLoading() {
  // The spinner is null after the first removal, so a second call does nothing.
  if (spinner) spinner->removeSelf();
  spinner = nullptr;
}

void PhotoGroup::setImage(const Location& location) {
  if (location.path.isEmpty()) {
    print(QStringLiteral("A path is required in the parameters"));
    return;
  }
  removeLoading();
  auto* next = new Image(this, location.path, location.dir, photoWidth, photoHeight);
  next->setPosition(0, 0);
  next->name = QStringLiteral("photo");
  // The mask is remembered in mask_ because a picture may arrive long after setMask was called.
  if (!mask_.isEmpty()) next->setMaskImage(mask_);
  if (placeholder) placeholder->removeSelf();
  placeholder = nullptr;
  if (picture) picture->removeSelf();
  picture = next;
}

void PhotoGroup::setMask(const QString& maskPath) {
  mask_ = maskPath;
  if (placeholder) placeholder->setMaskImage(maskPath);
  if (picture) picture->setMaskImage(maskPath);
}

}  // namespace varnelle::downloadUserPhotos
