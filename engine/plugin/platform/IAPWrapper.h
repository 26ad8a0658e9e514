// IAPWrapper: where a platform purchase plugin reports its results; the reporting object is
// looked up in the bridge and must be bound to a ProtocolIAP (results of other objects are only
// logged). Main thread only.
#pragma once

#include <vector>

#include "platform/host/store/Store.h"

namespace host {
class Object;
}

namespace ge {
namespace plugin {

class IAPWrapper {
public:
    // Null texts are passed on as empty ones.
    static void onPayResult(const host::Object* plugin, int ret, const char* productId, const char* transactionId,
                            const char* receipt, const char* message);
    // A null list is an empty one.
    static void onRequestProduct(const host::Object* plugin, int ret,
                                 const std::vector<host::store::Product>* products);
    static void onUnDoneTransactions(const host::Object* plugin, int count);
};

} // namespace plugin
} // namespace ge
