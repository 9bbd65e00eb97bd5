/*
 * Collects a red packet's details, asks for the pay password and pays. RedPacketForm::send() turns
 * the fields into either a warning, a detour to the pay-password screen, or an order kept in
 * order_ while the pop-up is open. pinState_ then guards the flow: digits count only in
 * PinEntering, the sixth one submits, and the reply leads to PinPaid or back to PinHidden. The
 * delegate is told first and the screen second, since the screen may be gone by then.
 */
#include "wallet/redpacket/HongCardController.h"

#include "foundation/MLXLanguageManager.h"
#include "foundation/Timer.h"
#include "shell/navigation/NavigationController.h"
#include "shell/navigation/ViewControllerFactory.h"
#include "shell/routes/WalletRoutes.h"
#include "shell/services/WalletService.h"
#include "ui/Toast.h"

namespace wallet {

HongCardController::HongCardController(RedEnvelopeRequest request)
    : BaseViewController(QStringLiteral("HongCardView"), QStringLiteral("Wallet")), request_(std::move(request)) {
    setTitle(mlxTr(QStringLiteral("发红包")));
    setHidesBottomBarWhenPushed(true);
    navigationItem()->setBarHidden(true);
}

// Defined here, where Timer is a complete type; the header only forward-declares it, and
// unique_ptr needs the full type to delete it.
HongCardController::~HongCardController() = default;

QString HongCardController::hint() const { return mlxTr(RedPacketForm::hint(group(), kind_)); }
QString HongCardController::amountLabel() const { return mlxTr(RedPacketForm::amountLabel(group(), kind_)); }

void HongCardController::viewDidLoad() {
    if (const auto wallet = context().service<WalletService>()) defaultGreeting_ = wallet->defaultGreeting();
    // Covers both a missing wallet service and one that gives an empty greeting, before send()
    // needs a fallback.
    if (defaultGreeting_.isEmpty()) defaultGreeting_ = mlxTr(QStringLiteral("恭喜发财，大吉大利"));
    emit formChanged();
}

void HongCardController::selectKind(int kind) {
    if (!group() || kind < 0 || kind > 2) return;
    kind_ = RedPacketForm::Kind(kind);
    emit formChanged();
}

bool HongCardController::editAmount(const QString& text) {
    if (!RedPacketForm::amountAccepts(text)) return false;
    amount_ = text;
    emit formChanged();
    return true;
}

bool HongCardController::editCount(const QString& text) {
    if (!RedPacketForm::countAccepts(text)) return false;
    count_ = text;
    emit formChanged();
    return true;
}

bool HongCardController::editGreeting(const QString& text) {
    if (!canEditPrompt() || !RedPacketForm::greetingAccepts(text)) return false;
    greeting_ = text;
    emit formChanged();
    return true;
}

void HongCardController::clickSendRedEnvelopes() {
    // One payment at a time: a second tap while the pop-up is up does nothing.
    if (pinState_ != PinHidden) return;
    const auto wallet = context().service<WalletService>();
    const auto outcome = RedPacketForm::send(group(), kind_, amount_, count_, canEditPrompt() ? greeting_ : QString(),
                                             request_.toId, wallet && wallet->hasPayPassword(), defaultGreeting_);
    switch (outcome.check) {
    case RedPacketForm::Check::SetPayPassword:
        // order_ stays unset here, so after setting a password the user has to press send again.
        ViewControllerFactory::open<Routes::PayPassword>(context().navigation(), {}, false);
        return;
    case RedPacketForm::Check::AskPin:
        // The order is fixed at this point; later edits to the form don't change what the pay
        // password confirms.
        order_ = outcome.order;
        // Cleared before the state changes, so the pinChanged signal already finds a length of
        // zero.
        pin_.clear();
        setPinState(PinEntering);
        return;
    default:
        if (Toast* toast = context().toast()) toast->showToastWarn(mlxTr(outcome.warning));
        return;
    }
}

void HongCardController::typePinDigit(const QString& digit) {
    if (pinState_ != PinEntering || !pin_.append(digit)) return;
    emit pinChanged();
    if (pin_.full()) submitVerification();
}

void HongCardController::deletePinDigit() {
    if (pinState_ == PinEntering && pin_.backspace()) emit pinChanged();
}

void HongCardController::closePin() {
    if (pinState_ != PinEntering) return;
    pin_.clear();
    order_.reset();
    setPinState(PinHidden);
}

void HongCardController::submitVerification() {
    const auto wallet = context().service<WalletService>();
    // Has to precede the switch to PinSubmitting, because closePin() does nothing outside
    // PinEntering.
    if (!wallet || !order_) return closePin();
    setPinState(PinSubmitting);
    QString pin = pin_.text();
    // The local copy carries the digits from here on, so the pop-up's count falls to zero while
    // the request runs.
    pin_.clear();
    emit pinChanged();
    // The packet goes to the chat when the reply arrives, whether or not this screen still lives.
    auto delegate = request_.delegate;
    auto screen = whileAlive([this](bool ok) { paid(ok); });
    wallet->sendRedPack(*order_, pin, [delegate, screen](const std::optional<PaidRedPack>& reply) {
        // Uses the captured delegate rather than request_, which belongs to the screen and may no
        // longer exist.
        if (reply && delegate) delegate->sendRedEnvelope(reply->redId, reply->type, reply->description);
        screen(reply.has_value());
    });
    pin.fill(QLatin1Char('0'));
}

void HongCardController::paid(bool ok) {
    if (!ok) {
        // Only the order is dropped. The form fields keep their text, so the user can press send
        // again, which builds a new order.
        order_.reset();
        setPinState(PinHidden);
        return;
    }
    // Staying out of PinHidden keeps clickSendRedEnvelopes() blocked, so the same form can't be
    // paid again during the wait.
    setPinState(PinPaid);
    // "验证成功" for a moment, then the screen closes.
    auto timers = context().timers();
    // Without a timer service the screen closes at once instead of after one second.
    if (!timers) return back();
    closeTimer_ = timers->createTimer(whileAlive([this] { back(); }));
    closeTimer_->start(std::chrono::seconds(1), false);
}

void HongCardController::back() {
    if (NavigationController* nav = context().navigation()) nav->popViewControllerAnimated(true);
}

void HongCardController::setPinState(PinState state) {
    // Signals real state changes only; digit edits emit pinChanged themselves.
    if (pinState_ == state) return;
    pinState_ = state;
    emit pinChanged();
}

}  // namespace wallet
