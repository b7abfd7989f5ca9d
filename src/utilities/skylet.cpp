#include "utilities/skylet.h"

namespace varnelle {

void Skylet::init(const QString& applicationId, const QString& restApiKey) {
  applicationId_ = applicationId;
  restApiKey_ = restApiKey;
}

}  // namespace varnelle
