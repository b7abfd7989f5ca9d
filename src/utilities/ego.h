#pragma once
// File copies between the app's folders.
#include <QString>
#include <QVariant>

#include "platform/storage.h"

namespace varnelle::ego {

enum class CopyResult { SourceMissing, DestinationExists, Failed, Copied };

// Copies one file whole (the storage's copy: a failed copy leaves nothing behind). Without
// overwrite an existing destination stays. Logs "File does not exist: <name>" or
// "File found: <name>", and the line of a failure.
CopyResult copyFile(const QString& srcName, platform::Folder srcFolder, const QString& dstName,
                    platform::Folder dstFolder, bool overwrite);

// Logs the line of a copy that failed: "writeFileName open error!", "read error!" or
// "write error!"; nothing for a copy that did not fail.
void logCopyFailure(platform::storage::CopyStatus status);

}  // namespace varnelle::ego
