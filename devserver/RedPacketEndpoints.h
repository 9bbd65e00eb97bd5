#pragma once
// Red packets and the wallet balance (RedPacketEndpoints.cpp); false when the tables cannot be made.

#include "devserver/RestServer.h"

#include <functional>
#include <memory>

namespace devserver {

bool registerRedPacketEndpoints(RestServer& server);

class RedPacketStore;
// Cards, withdrawals, bills and top-ups on the same ledger and clock (BankCardEndpoints.cpp).
void registerBankCardEndpoints(RestServer& server, const std::shared_ptr<RedPacketStore>& wallet,
                               const std::function<qint64()>& now);

}  // namespace devserver
