/*
 * Runs pay-password entry as a numbered step machine that returns Effects for the caller to carry
 * out. Setting a password goes through steps 1, 2 and 3; changing one goes through 0, 4, 5, 6, 7
 * and 8. Six digits store an entry, done() moves on to the next, and compare() decides whether
 * done() may submit. Once submitting_ is set, input is ignored until finished() reports the
 * outcome.
 */
#include "wallet/pay/PayPasswordSteps.h"

#include "foundation/MLXLanguageManager.h"

namespace wallet {

namespace {
const QString kOld = QStringLiteral(MLX_KEY("请输入旧密码"));
const QString kNew = QStringLiteral(MLX_KEY("请填写新密码"));
const QString kAgain = QStringLiteral(MLX_KEY("请再次填写密码"));
const QString kFirst = QStringLiteral(MLX_KEY("请设定支付密码,用于付款验证"));
const QString kMismatch = QStringLiteral(MLX_KEY("两次输入的密码不一样,请重新输入"));
}  // namespace

void PayPasswordSteps::wipe(QString& text) {
    // QString is copy-on-write, so fill() reaches the original buffer only when nothing else
    // shares it; takeOld() and takeNew() detach their result first for this reason.
    text.fill(QLatin1Char('0'));
    text.clear();
}

void PayPasswordSteps::wipeAll() {
    wipe(old_);
    wipe(new_);
    wipe(confirm_);
}

void PayPasswordSteps::restart() {
    wipeAll();
    isDone_ = false;
    buttonOn_ = false;
    step_ = setFlow_ ? 1 : 0;
    instruction_ = setFlow_ ? kFirst : kOld;
}

void PayPasswordSteps::compare(Effects& e, int confirmationStep) {
    if (new_ == confirm_) {
        isDone_ = true;
        buttonOn_ = true;
        return;
    }
    e.warning = kMismatch;
    e.clearEntry = true;
    // Only the repeat is dropped and new_ stays: in the set flow, 123456 followed by 123457 goes
    // from step 3 back to 2.
    wipe(confirm_);
    step_ = confirmationStep;
    isDone_ = false;
}

PayPasswordSteps::Effects PayPasswordSteps::entryChanged(const QString& text) {
    Effects e;
    if (submitting_ || text.size() != 6) return e;
    switch (step_) {
    case 0: old_ = text; step_ = 4; buttonOn_ = true; break;
    case 5: new_ = text; step_ = 6; buttonOn_ = true; break;
    case 7: confirm_ = text; step_ = 8; compare(e, 7); break;
    // Step 1 keeps its number, because done() itself moves from 1 to 2.
    case 1: new_ = text; buttonOn_ = true; break;
    case 2: confirm_ = text; step_ = 3; instruction_ = kAgain; compare(e, 2); break;
    default: break;
    }
    return e;
}

PayPasswordSteps::Effects PayPasswordSteps::done() {
    Effects e;
    if (submitting_) return e;
    buttonOn_ = false;
    if (step_ == 1) {
        step_ = 2;
        instruction_ = kAgain;
        e.clearEntry = true;
    } else if (step_ == 4) {
        step_ = 5;
        instruction_ = kNew;
        e.clearEntry = true;
    } else if (step_ == 6) {
        step_ = 7;
        instruction_ = kAgain;
        e.clearEntry = true;
    } else if (isDone_) {
        // Set before the caller sends, so a second press gets empty Effects.
        submitting_ = true;
        e.submit = true;
    }
    return e;
}

PayPasswordSteps::Effects PayPasswordSteps::finished(bool ok) {
    Effects e;
    submitting_ = false;
    if (ok) {
        wipeAll();
        return e;
    }
    e.clearEntry = true;
    restart();
    return e;
}

QString PayPasswordSteps::takeOld() {
    QString out = old_;
    out.detach();
    wipe(old_);
    return out;
}

QString PayPasswordSteps::takeNew() {
    QString out = new_;
    out.detach();
    wipe(new_);
    wipe(confirm_);
    return out;
}

}  // namespace wallet
