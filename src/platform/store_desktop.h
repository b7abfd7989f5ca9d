#pragma once
// Controls of the desktop's store. A desktop has no store: the stand-in sells the products
// it is given and answers each request as told, 300 ms later on the app's clock.
#include <QList>
#include <QStringList>

#include "platform/store.h"

namespace platform::store::desktop {

enum class Outcome {
  Purchased,      // purchased, then consumed when asked
  Cancelled,      // the user cancels in the store
  Failed,         // the store fails, with its own texts
  NeverFinished,  // purchased, but the store never reports the consumption
  Pending,        // the purchase waits in the store: nothing comes until deliver()
};

// Whether the device has a store (a device without one is inactive and sells nothing).
void setAvailable(bool available);
void setCanMakePurchases(bool can);
void setCanLoadProducts(bool can);
// The products the store sells (until this is called: every product asked for).
void setProducts(const QStringList& productIds);
// How the next purchases end.
void setOutcome(Outcome outcome);
// Hands the listener a transaction as the store would (a misbehaving store).
void deliver(const Transaction& transaction);

struct Record {
  QStringList initialised;  // store names, in order
  QStringList purchased;    // product ids asked for
  QStringList consumed;
  QList<Transaction> finished;
};
const Record& record();
// An available store selling every product, every purchase going through; nothing recorded.
void reset();

}  // namespace platform::store::desktop
