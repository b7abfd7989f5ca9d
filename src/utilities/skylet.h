#pragma once
// The backend client `parse`. In this form it carries the keys and the version that
// every call will send; requests come with the client's own work.
#include <QString>

namespace varnelle {

class Skylet {
 public:
  void init(const QString& applicationId, const QString& restApiKey);
  void showStatus(bool on) { showStatus_ = on; }
  void showJSON(bool on) { showJSON_ = on; }
  bool statusLogging() const { return showStatus_; }
  bool bodyLogging() const { return showJSON_; }
  QString applicationId() const { return applicationId_; }
  bool hasRestKey() const { return !restApiKey_.isEmpty(); }

  QString appVerisionNo;

 protected:
  QString applicationId_;
  QString restApiKey_;
  bool showStatus_ = false;
  bool showJSON_ = false;
};

}  // namespace varnelle
