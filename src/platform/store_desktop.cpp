/*
 * Plays the part of a store in memory: requests are written into a record, decided from the
 * settings made through the desktop controls, and answered through timers. One shared State holds
 * the settings, the listener, the record and the identifier counter, so the public calls and the
 * controls act on the same store. A purchase travels through send to the listener given to init,
 * while a consumption answers the listener handed to that call. Settings are read when a request
 * is made, so they must be in place before it.
 */
#include "platform/store_desktop.h"
#include "platform/store.h"

#include <optional>

#include "platform/runtime.h"
#include "platform/timer.h"

namespace platform::store {

namespace {
struct State {
  bool available = true;
  bool canPurchase = true;
  bool canLoad = true;
  // No value and an empty list differ: without a value any non-empty id is sold, with an empty
  // list none is.
  std::optional<QStringList> products;  // every product when none is set
  desktop::Outcome outcome = desktop::Outcome::Purchased;
  Listener listener;
  desktop::Record record;
  int next = 1;
};
State& state() {
  static State s;
  return s;
}

// The store answers a while later on the app's clock, as a store's sheet does, never
// inside the call that asked.
constexpr double kAnswerMs = 300;
// Without a runtime there is no clock to wait on, so fn then runs at once, inside the caller's own
// call.
void later(std::function<void()> fn) {
  if (Runtime::exists())
    timer::after(kAnswerMs, std::move(fn));
  else
    fn();
}

// The listener is looked up when the timer fires: one that init has put in place meanwhile gets
// the event, and after reset() the event is dropped until a new one is set.
void send(const Transaction& t) {
  later([t] {
    if (state().listener) state().listener(t);
  });
}

bool sells(const QString& id) { return !id.isEmpty() && (!state().products || state().products->contains(id)); }

// Purchases and consumptions draw on the same counter: after a reset, a first purchase gets
// "desktop-1" and its consumption "desktop-2".
QString nextIdentifier() { return QStringLiteral("desktop-%1").arg(state().next++); }
}  // namespace

void init(const QString& storeName, Listener listener) {
  state().record.initialised << storeName;
  state().listener = std::move(listener);
}

bool isActive() { return state().available; }
bool canLoadProducts() { return state().available && state().canLoad; }
bool canMakePurchases() { return state().available && state().canPurchase; }

void loadProducts(const QStringList& productIds, std::function<void(const ProductsReply&)> reply) {
  ProductsReply r;
  if (!state().available) {
    r.isError = true;
    r.errorDetails = QStringLiteral("no store on this device");
  } else {
    for (const QString& id : productIds) (sells(id) ? r.products : r.invalidProducts) << id;
  }
  later([reply, r] {
    if (reply) reply(r);
  });
}

void purchase(const QString& productId) {
  state().record.purchased << productId;
  Transaction t;
  t.productId = productId;
  t.identifier = nextIdentifier();
  // Checked before the outcome, so an unsold product fails even while the outcome is Pending or
  // Cancelled.
  if (!state().available || !sells(productId)) {
    t.state = QStringLiteral("failed");
    t.errorType = QStringLiteral("invalidProduct");
    t.errorString = QStringLiteral("The product is not sold in this store.");
  } else if (state().outcome == desktop::Outcome::Pending) {
    return;
  } else if (state().outcome == desktop::Outcome::Cancelled) {
    t.state = QStringLiteral("cancelled");
  } else if (state().outcome == desktop::Outcome::Failed) {
    t.state = QStringLiteral("failed");
    t.errorType = QStringLiteral("paymentFailed");
    t.errorString = QStringLiteral("The payment could not be made.");
  } else {
    t.state = QStringLiteral("purchased");
  }
  send(t);
}

bool consumePurchase(const QString& productId, Listener listener) {
  state().record.consumed << productId;
  // The request is already in the record here, so it can be seen there although no transaction
  // follows.
  if (state().outcome == desktop::Outcome::NeverFinished) return false;
  Transaction t;
  t.state = QStringLiteral("consumed");
  t.productId = productId;
  t.identifier = nextIdentifier();
  later([listener, t] {
    if (listener) listener(t);
  });
  return true;
}

void finishTransaction(const Transaction& transaction) { state().record.finished << transaction; }

namespace desktop {
void setAvailable(bool available) { state().available = available; }
void setCanMakePurchases(bool can) { state().canPurchase = can; }
void setCanLoadProducts(bool can) { state().canLoad = can; }
void setProducts(const QStringList& productIds) { state().products = productIds; }
void setOutcome(Outcome outcome) { state().outcome = outcome; }
void deliver(const Transaction& transaction) { send(transaction); }
const Record& record() { return state().record; }
void reset() { state() = State(); }
}  // namespace desktop

}  // namespace platform::store
