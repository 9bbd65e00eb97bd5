#pragma once
// The bank of a card-check code ("CMB" -> "招商银行"): 165 codes, names localized.

#include <QString>
#include <optional>

namespace wallet {

class BankName {
public:
    // The bank's name, or nothing for a code the table does not hold.
    static std::optional<QString> getbankName(const QString& code);
    static int count();
};

}  // namespace wallet
