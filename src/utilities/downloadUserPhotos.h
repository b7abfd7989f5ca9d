#pragma once
// The photo cache: every user picture the app shows comes through getUserPhoto, which
// returns at once a group with a placeholder and a small spinner and puts the picture in
// when it has it. The user's photo tag decides where the picture comes from:
//   0 (and -1)   a social-network picture, fetched from its address on every display;
//   1 (or none)  an uploaded picture, read from the cache when it is there, else fetched once;
//   2 and more   the default avatar that ships with the app; nothing is fetched.
// The cache is the folder "userPhotos" in the documents folder, one file per picture name.
#include <QPointer>
#include <QString>

#include <functional>
#include <optional>

#include "platform/display.h"
#include "platform/storage.h"

namespace varnelle {
class Spinner;
}

namespace varnelle::downloadUserPhotos {

// Where a picture is: a path relative to a folder.
struct Location {
  QString path;
  platform::Folder dir = platform::Folder::Documents;
};

struct Options {
  std::optional<int> photoTag;                  // none counts as 1
  QString fileURL;                              // the picture's address; empty when there is none
  QString photoName = QStringLiteral("guest");  // the name it is cached under
  double width = 100, height = 100;
  std::optional<double> size;                       // both sides, and the default avatar as placeholder
  std::function<void(const Location&)> onComplete;  // after the picture is shown
};

inline const QString kDefaultAvatar = QStringLiteral("assets/images/LoginScene/defaultAvatar.png");
inline const QString kCacheFolder = QStringLiteral("userPhotos");

class PhotoGroup : public platform::Group {
  Q_OBJECT
 public:
  explicit PhotoGroup(platform::Group* parent) : Group(parent) {}
  void removeLoading();
  // Shows the picture at the group's size in place of the placeholder (or of the picture
  // shown before). A location without a path is refused.
  void setImage(const Location& location);
  // A mask that cuts the placeholder and every later picture.
  void setMask(const QString& maskPath);

  platform::DisplayObject* placeholder = nullptr;
  platform::Image* picture = nullptr;
  QPointer<Spinner> spinner;
  double photoWidth = 100, photoHeight = 100;

 private:
  QString mask_;
};

struct Decision {
  QString result;                    // "found", "localImage", "not found", "url missing"
  std::optional<Location> location;  // for "found" and "localImage"
};

// Decides by the photo tag; for "not found" it has started the download, which calls
// onComplete with the cached file once the whole picture has arrived with a 2xx reply.
Decision downloadFile(const Options& options);

// The photo group, returned at once; it shows the picture when it is there.
PhotoGroup* getUserPhoto(platform::Group* parent, Options options);

// The file name a picture name is cached under: the name itself when it is made of
// letters, digits, ".", "_" and "-" and does not begin with a dot; any other name (one
// with a folder, "..", a space) is cached under a name made from its SHA-1.
QString cacheFileName(const QString& photoName);
// The cached file's path relative to the documents folder.
QString cachePath(const QString& photoName);

}  // namespace varnelle::downloadUserPhotos
