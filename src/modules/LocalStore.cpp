/*
 * Answers store requests at once from memory: loading keeps the ids that may be bought, and
 * purchasing checks against them and reports to the listener set by init. So init and loadProducts
 * come before purchase: without a listener the outcome is dropped, and without a load the purchase
 * fails. A consumption goes to the listener passed with its call instead.
 */
#include "modules/LocalStore.h"

namespace varnelle {
using platform::store::Transaction;

namespace {
// No value means the wrong type; an empty list is still a list.
std::optional<QStringList> idList(const QVariant& v) {
  if (v.typeId() != QMetaType::QVariantList && v.typeId() != QMetaType::QStringList) return std::nullopt;
  QStringList out;
  for (const QVariant& id : v.toList()) out << id.toString();
  return out;
}
}  // namespace

void LocalStore::loadProducts(const QVariant& productIds, const std::function<void(const ProductsReply&)>& reply) {
  ProductsReply r;
  if (const auto ids = idList(productIds)) {
    loaded_ = *ids;
    r.products = *ids;
  } else {
    // Empty rather than unset, so a later purchase fails for an unknown product and not for a
    // skipped load.
    loaded_ = QStringList();
    r.isError = true;
    r.errorDetails = QStringLiteral("productIdentifiers must be in table.");
  }
  products_ = *loaded_;
  if (reply) reply(r);
}

void LocalStore::purchase(const QVariant& productIds, const std::optional<QString>& state) {
  Transaction t;
  const auto ids = idList(productIds);
  if (!ids) {
    t.state = QStringLiteral("failed");
    t.errorType = QStringLiteral("You must provide productId(s) in table.");
  } else if (!loaded_) {
    t.state = QStringLiteral("failed");
    t.errorType = QStringLiteral("You must provide product list in loadProducts() method.");
  } else {
    // The first loaded id wins: with a and b loaded, asking for x, b, a buys b.
    for (const QString& id : *ids)
      if (loaded_->contains(id)) {
        t.productId = id;
        break;
      }
    if (t.productId.isEmpty()) {
      t.state = QStringLiteral("failed");
      t.errorType = QStringLiteral("product that you want to purchased is not exist.");
      if (!ids->isEmpty()) t.productId = ids->first();
    } else {
      t.state = state.value_or(QStringLiteral("purchased"));
    }
  }
  report(t);
}

void LocalStore::consumePurchase(const QString& productId, const platform::store::Listener& listener) {
  Transaction t;
  t.state = QStringLiteral("consumed");
  t.productId = productId;
  if (listener) listener(t);
}

void LocalStore::report(const Transaction& t) {
  if (listener_) listener_(t);
}

}  // namespace varnelle
