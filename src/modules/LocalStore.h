#pragma once
// The simulator store: it takes the platform store's place when the app runs in the
// simulator, and answers every request at once.
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <optional>

#include "platform/store.h"

namespace varnelle {

class LocalStore {
 public:
  struct ProductsReply {
    QStringList products;
    QString name = QStringLiteral("LocalStore");
    bool isError = false;
    QString errorDetails;
  };

  const bool canMakePurchases = true;
  const bool canLoadProducts = true;
  // The stores it stands for.
  bool availableStore(const QString& name) const { return name == QLatin1String("apple"); }

  void init(platform::store::Listener listener) { listener_ = std::move(listener); }
  // A list of ids is kept and given back; anything else keeps an empty list and fails.
  void loadProducts(const QVariant& productIds, const std::function<void(const ProductsReply&)>& reply);
  // Answers at once: the given state, or "purchased", when at least one requested id was
  // loaded; otherwise "failed" with the reason as its errorType.
  void purchase(const QVariant& productIds, const std::optional<QString>& state = std::nullopt);
  // The simulator's consumption: reported at once as "consumed", so that the same amount can
  // be given again.
  void consumePurchase(const QString& productId, const platform::store::Listener& listener);
  bool finishTransaction(const platform::store::Transaction&) { return true; }
  void restore() {}

  const QStringList& loadedProducts() const { return products_; }

 private:
  void report(const platform::store::Transaction& t);
  std::optional<QStringList> loaded_;
  QStringList products_;
  platform::store::Listener listener_;
};

}  // namespace varnelle
