#pragma once
// File copies between the app's folders.
#include <QString>
#include <QVariant>

#include "platform/storage.h"

namespace varnelle::ego {

enum class CopyResult { SourceMissing, DestinationExists, Failed, Copied };

// Copies one file whole. Without overwrite an existing destination stays. The copy goes
// to a temporary name that is renamed into place, so a failed copy leaves nothing behind.
CopyResult copyFile(const QString& srcName, platform::Folder srcFolder, const QString& dstName, platform::Folder dstFolder,
                    bool overwrite);

}  // namespace varnelle::ego
