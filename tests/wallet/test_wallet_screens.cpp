// The wallet home, cards, withdrawal, bills and records on a stack with the recording wallet:
// balance texts, the top-up switch and https rule, the withdrawal's checks, one fee request and
// one withdrawal per confirmation, the card check's outcomes, month headers and paging, late pages
// dropped, movement and top-up paging; and the views in Chinese and English (screenshots
// build/screenshots/wallet-*.png).
#include "foundation/MLXLanguageManager.h"
#include "shell/navigation/PlaceholderViewController.h"
#include "shell/navigation/ViewControllerFactory.h"
#include "shell/routes/WalletRoutes.h"
#include "support/FakeClock.h"
#include "support/QmlHarness.h"
#include "support/QmlNavigation.h"
#include "support/ScreenStack.h"
#include "support/Wait.h"
#include "ui/Alerts.h"
#include "ui/Toast.h"
#include "ui/UIWindow.h"
#include "wallet/WalletScreens.h"
#include "wallet/bank/BankcardViewController.h"
#include "wallet/bank/BillsViewController.h"
#include "wallet/bank/MyWalletViewController.h"
#include "wallet/bank/RecordViewControllers.h"
#include "wallet/bank/WithdrawViewController.h"

#include <QDir>
#include <functional>
#include <gtest/gtest.h>

namespace test_wallet_screens {
namespace {

using namespace wallet;

// The class of a screen, or the name of the missing one a placeholder stands for.
QString nameOf(BaseViewController* screen) {
    // A null screen gives an empty name, so a failed lookup shows up as a plain text mismatch and
    // not as a crash.
    if (!screen) return QString();
    // This must come before the class name is read: a placeholder's own class would otherwise be
    // reported, and a comparison with the name of the screen it stands for would fail.
    if (auto* placeholder = qobject_cast<PlaceholderViewController*>(screen)) return placeholder->missingScreen();
    // The meta-object's class name carries its namespaces, so the part after the last "::" is
    // kept: "wallet::BankcardViewController" becomes "BankcardViewController".
    return QString::fromLatin1(screen->metaObject()->className()).section(QStringLiteral("::"), -1);
}
QString topName(NavigationController* nav) { return nameOf(nav ? nav->topViewController() : nullptr); }

// A bill row with fixed text and amount, so that a test varies just the id, the time and the type.
// The accountDynamics of 1 set here goes with the minus sign expected in "-150.00元"; the view test
// sets 0 on rows for money received.
BillRow bill(int i, const QString& time, int type = 25) {
    BillRow b;
    b.id = i;
    b.type = type;
    b.context = QStringLiteral("余额提现");
    b.typeName = b.context;
    b.money = QStringLiteral("150.00");
    b.orderTime = time;
    b.accountDynamics = 1;
    return b;
}

// Member order matters here: the routes are emptied, the wallet's are installed, and then the
// window and clock are made before the stack that refers to them. Destruction runs the other way,
// so the stack goes first.
class WalletScreens : public ::testing::Test {
protected:
    WalletScreens() {
        // The expected texts in the tests are Chinese, so the language is set before a test builds
        // its first screen.
        MLXLanguageManager::setUserLanguage(QStringLiteral("zh-Hans"));
        stack.window = &window;
        stack.timers = clock;
    }
    ~WalletScreens() override {
        // The screens go first, while the window, the clock and the chosen language they were
        // built with are still there; the language is reset after that.
        stack.nav.reset();
        MLXLanguageManager::resetSystemLanguage();
    }

    // Shows screen R and returns it as a T. The first call makes R the root of a new stack; later
    // calls push it onto the same stack, so a test can open several screens in turn. The result is
    // null when the top screen is of another class, which is why callers assert it before use.
    template <class T, class R>
    T* open(const typename R::Args& args = {}) {
        if (!stack.nav) stack.show(ViewControllerFactory::create<R>(args, stack.environment()));
        else ViewControllerFactory::open<R>(stack.nav.get(), args, false);
        return qobject_cast<T*>(stack.nav->topViewController());
    }
    // Reads the toast texts afresh on each call. An indicator that has been dropped is expected to
    // be gone from the list, and the withdrawal test relies on that.
    QStringList toasts() const { return window.toast()->texts(); }

    // Starts from an empty route table, so the routes in play are those wallet::install() adds
    // below. Screens without a route can then appear as placeholders, which nameOf resolves.
    ViewControllerFactory::ScopedRoutes routes{ViewControllerFactory::ScopedRoutes::Empty};
    // Running install() in a member initializer places it after the route table is emptied and
    // before the constructor body. Declared above the routes, it would run too early.
    bool installed = [] {
        wallet::install();
        return true;
    }();
    // The stack keeps a plain pointer to this window, so it must be declared before the stack to
    // outlive it.
    UIWindow window;
    // Shared with the stack as its timer source: delayed work runs when a test advances this
    // clock, with no real waiting.
    std::shared_ptr<testsupport::FakeClock> clock = std::make_shared<testsupport::FakeClock>();
    testsupport::ScreenStack stack;
};

TEST_F(WalletScreens, HomeBalanceTopUpAndMenu) {
    auto* home = open<MyWalletViewController, Routes::Wallet>({QString(), QStringLiteral("演示一"), QStringLiteral("a100001")});
    ASSERT_TRUE(home);
    EXPECT_EQ(home->balance(), QStringLiteral("12.5")) << "the stored sign-in value first";
    EXPECT_EQ(home->idLine(), QStringLiteral("用户ID:a100001"));
    // Trailing zeros after the point are dropped, and the point with them when nothing is left:
    // "12.50" gives "12.5" and "100.00" gives "100". Zeros of the whole part stay, so "0" is still
    // "0".
    const struct {
        const char* reply;
        const char* shown;
    } replies[] = {{"12.50", "12.5"}, {"12.5", "12.5"}, {"100.00", "100"}, {"0", "0"}};
    for (const auto& r : replies) {
        home->refreshClick();
        ASSERT_FALSE(stack.wallet->balanceCalls.isEmpty());
        // The recorded calls are callbacks, and calling one plays the server's reply. Taking the
        // last answers the refresh just clicked and leaves the request made on opening unanswered,
        // for the failure check after the loop.
        stack.wallet->balanceCalls.takeLast()(QString::fromLatin1(r.reply));
        EXPECT_EQ(home->balance(), QString::fromLatin1(r.shown)) << r.reply;
    }
    stack.wallet->balanceCalls.takeLast()(std::nullopt);  // the first load failing changes nothing
    // "0" is the last reply of the loop, so the failed request has neither cleared the balance nor
    // brought back the stored 12.5.
    EXPECT_EQ(home->balance(), QStringLiteral("0"));

    // "ob" 0: the alert only; payJump: the browser with the https address; http: nothing.
    stack.wallet->topUp.ob = QStringLiteral("0");
    home->topuClick();
    auto* alert = qobject_cast<UIAlertController*>(window.alerts()->top());
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->message(), QStringLiteral("正在连接客服..."));
    // The alert is taken off the window by hand before the next click, so it cannot be mistaken
    // for a later one.
    window.alerts()->remove(alert);
    EXPECT_TRUE(stack.wallet->browserOpened.isEmpty());
    stack.wallet->topUp.ob = QStringLiteral("1");
    stack.wallet->topUp.payJump = true;
    home->topuClick();
    // The user id and key are appended to the address with double ampersands, and the whole string
    // is compared, so a change of separator or order fails here.
    EXPECT_EQ(stack.wallet->browserOpened, QStringList{QStringLiteral("https://pay.test/r?x=1&&userUid=100001&&ipaKey=k")});
    stack.wallet->topUp.payAddress = QStringLiteral("http://pay.test/r");
    home->topuClick();
    // The count is still 1 from the https click before: the http address never reached the
    // browser, and the user sees a toast instead.
    EXPECT_EQ(stack.wallet->browserOpened.size(), 1);
    EXPECT_TRUE(toasts().contains(QStringLiteral("充值地址不安全")));
    // With payJump off the address goes to the web screen inside the app. It has no scheme here
    // and is still accepted on this path.
    stack.wallet->topUp.payAddress = QStringLiteral("pay.test/r");
    stack.wallet->topUp.payJump = false;
    home->topuClick();
    EXPECT_EQ(topName(stack.nav.get()), QStringLiteral("MX_WebViewController"));
    // Back to the home screen, so that the menu loop starts from a stack holding nothing else.
    stack.nav->popViewControllerAnimated(false);

    // Indexed by menu row. The view test uses the same numbers: 0 for the cards, 2 for the bills
    // and 3 for the safety screen.
    const char* const menu[] = {"BankcardViewController", "PaypasswordViewController", "WthdrawViewController", "SafetyViewController"};
    for (int row = 0; row < 4; ++row) {
        home->menuClick(row);
        EXPECT_EQ(topName(stack.nav.get()), QString::fromLatin1(menu[row]));
        stack.nav->popViewControllerAnimated(false);
    }
    // No pay password: the pay-password screen over the withdrawal.
    stack.wallet->hasPin = false;
    home->withdrawClick();
    const auto screens = stack.nav->viewControllers();
    // An assertion and not an expectation, because the lines below index entries 1 and 2. The
    // three are the home screen, the withdrawal and the pay-password screen on top.
    ASSERT_EQ(screens.size(), 3);
    EXPECT_EQ(nameOf(screens[1]), QStringLiteral("withdrownumViewController"));
    EXPECT_EQ(nameOf(screens[2]), QStringLiteral("PaypasswordViewController"));
}

TEST_F(WalletScreens, WithdrawalChecksOneFeeAndOneWithdrawalPerConfirmation) {
    auto* screen = open<withdrownumViewController, Routes::Withdraw>();
    ASSERT_TRUE(screen);
    stack.wallet->balanceCalls.takeFirst()(QStringLiteral("1000.00"));
    // The withdrawal keeps the reply's two decimals and adds the unit, unlike the home screen,
    // which would shorten "1000.00" to "1000".
    EXPECT_EQ(screen->available(), QStringLiteral("1000.00 元"));
    // No card yet: a valid amount asks for a card; the card line opens the add screen.
    const auto warnAfter = [&](const char* amount) {
        // Types an amount, presses withdraw and returns the newest toast, or an empty string when
        // there is none. It leaves the amount in the field, so each later step sets its own.
        screen->editAmount(QString::fromLatin1(amount));
        screen->withdrowClick();
        return toasts().isEmpty() ? QString() : toasts().last();
    };
    // The amount is checked before the card: with no card bound, "abc" still gets the amount
    // warning, and "100" gets as far as the card warning.
    EXPECT_EQ(warnAfter("abc"), QStringLiteral("请输入正确的提现金额"));
    EXPECT_EQ(warnAfter("100"), QStringLiteral("请绑定银行卡"));
    // The same click has two results: without cards it opens the add screen, and with cards,
    // further down, it opens the sheet.
    screen->bankClick();
    EXPECT_EQ(topName(stack.nav.get()), QStringLiteral("AddBankcardViewController"));
    stack.nav->popViewControllerAnimated(false);
    // The cards come (again on every appearance): the server's last card is chosen.
    ASSERT_FALSE(stack.wallet->cardCalls.isEmpty());
    // The newest request is answered, since coming back from the add screen asks for the cards
    // again and older requests may still be waiting.
    stack.wallet->cardCalls.takeLast()(QList<BankCard>{{QStringLiteral("************7893"), QStringLiteral("中国建设银行"), QString()},
                                                        {QStringLiteral("************6785"), QStringLiteral("招商银行"), QString()}});
    EXPECT_EQ(screen->cardLine(), QStringLiteral("招商银行(6785)"));
    screen->bankClick();
    EXPECT_TRUE(screen->sheetOpen());
    // Index 1 gives 7893, the first of the two cards in the reply, while the default was the last
    // one. The index therefore does not follow the server's order.
    screen->chooseCard(1);
    EXPECT_FALSE(screen->sheetOpen());
    EXPECT_EQ(screen->chosenCard(), QStringLiteral("************7893"));
    // A plain number parser would accept all four: "1e3" would even pass as 1000. The check is on
    // the written form, so an exponent, a word, a sign or too many decimals is refused as a wrong
    // amount.
    for (const char* bad : {"99.999999", "1e3", "nan", "-100"}) EXPECT_EQ(warnAfter(bad), QStringLiteral("请输入正确的提现金额")) << bad;
    // Well formed but one cent under the minimum, so the message differs from the one for a
    // malformed amount.
    EXPECT_EQ(warnAfter("99.99"), QStringLiteral("提现金额不能小于100元"));
    EXPECT_TRUE(stack.wallet->feeCalls.isEmpty());

    // A failed fee request drops its indicator; one request per confirmation.
    screen->editAmount(QStringLiteral("100.5"));
    screen->withdrowClick();
    // The second press comes while the first fee request is still open and must not add another.
    screen->withdrowClick();
    ASSERT_EQ(stack.wallet->feeCalls.size(), 1);
    // Amounts go out as whole cents: 100.5 yuan is 10050.
    EXPECT_EQ(stack.wallet->feeCalls[0].cents, 10050);
    EXPECT_TRUE(toasts().contains(QStringLiteral("正在处理中...")));
    // The failure must also end the waiting state, or the press for 150 below would send no
    // request and its takeFirst() would have nothing to take.
    stack.wallet->feeCalls.takeFirst().done(std::nullopt);
    EXPECT_FALSE(toasts().contains(QStringLiteral("正在处理中...")));
    EXPECT_FALSE(screen->popupOpen());

    screen->editAmount(QStringLiteral("150"));
    screen->withdrowClick();
    // The figures deliberately do not add up to the 150 typed: the pop-up is expected to show the
    // server's arriving amount, padded to "99.50 元", and not one worked out on the screen. The fee
    // stays as sent and the rate gains a percent sign.
    stack.wallet->feeCalls.takeFirst().done(WithdrawalFee{QStringLiteral("99.5"), QStringLiteral("0.5"), QStringLiteral("0.5")});
    ASSERT_TRUE(screen->popupOpen());
    EXPECT_EQ(screen->arriving(), QStringLiteral("99.50 元"));
    EXPECT_EQ(screen->fee(), QStringLiteral("0.5"));
    EXPECT_EQ(screen->rate(), QStringLiteral("0.5%"));
    for (const char* d : {"1", "2", "3", "4", "5", "6"}) screen->typeDigit(QString::fromLatin1(d));
    // Deleting and retyping the last digit completes the password twice, and closeDlg() comes on
    // top of that, all before the delay is over. Exactly one withdrawal must still come of it.
    screen->deleteDigit();  // the sixth digit retyped: still one withdrawal
    screen->typeDigit(QStringLiteral("6"));
    screen->closeDlg();
    EXPECT_TRUE(stack.wallet->withdrawCalls.isEmpty()) << "a second after the sixth digit";
    clock->advance(1000);
    // The second full delay gives a timer left over from the first completion the chance to fire;
    // a double withdrawal would show up in the count below.
    clock->advance(1000);
    ASSERT_EQ(stack.wallet->withdrawCalls.size(), 1);
    EXPECT_EQ(stack.wallet->withdrawCalls[0].pin, QStringLiteral("123456"));
    EXPECT_EQ(stack.wallet->withdrawCalls[0].cents, 15000);
    EXPECT_EQ(stack.wallet->withdrawCalls[0].card, QStringLiteral("************7893"));
    // A successful reply carries the new balance, 1000 less 150, and the available line takes it
    // over without a further balance request being answered.
    stack.wallet->withdrawCalls.takeFirst().done(QStringLiteral("850.00"));
    EXPECT_FALSE(screen->popupOpen());
    EXPECT_TRUE(toasts().contains(QStringLiteral("提现成功")));
    EXPECT_EQ(screen->available(), QStringLiteral("850.00 元"));
    screen->allClick();
    EXPECT_EQ(screen->amount(), QStringLiteral("1000.00")) << "the last balance reply";

    // No pay password: the pop-up closes, then the pay-password screen opens; nothing is sent.
    stack.wallet->hasPin = false;
    screen->withdrowClick();
    // This reply is consistent with the 1000.00 filled in by allClick(): 0.5 percent of 1000 is 5,
    // which leaves 995.
    stack.wallet->feeCalls.takeFirst().done(WithdrawalFee{QStringLiteral("995"), QStringLiteral("5"), QStringLiteral("0.5")});
    for (const char* d : {"1", "2", "3", "4", "5", "6"}) screen->typeDigit(QString::fromLatin1(d));
    EXPECT_FALSE(screen->popupOpen());
    EXPECT_EQ(topName(stack.nav.get()), QStringLiteral("PaypasswordViewController"));
    // The delay is run out as well, since a withdrawal that was merely postponed would not show up
    // before this.
    clock->advance(1000);
    EXPECT_TRUE(stack.wallet->withdrawCalls.isEmpty());
}

TEST_F(WalletScreens, AddingACardChecksItFirst) {
    auto* add = open<AddBankcardViewController, Routes::AddBankCard>();
    ASSERT_TRUE(add);
    // Pressed with both fields empty, then with the number alone; the missing name is what gets
    // reported, so the name is checked ahead of the number.
    add->nextClick();
    add->editNumber(QStringLiteral("6225880137706785"));
    add->nextClick();
    EXPECT_EQ(toasts().last(), QStringLiteral("请输入持卡上姓名")) << "the name is asked for first";
    EXPECT_FALSE(toasts().contains(QStringLiteral("持卡人本人银行卡号")));
    // The spaces around the name are there to be trimmed: the card sent below is expected to carry
    // the bare name.
    add->editName(QStringLiteral(" 演示一 "));
    add->editNumber(QStringLiteral("6225-8801"));
    add->nextClick();
    EXPECT_TRUE(stack.wallet->checkCalls.isEmpty()) << "not 12 to 19 digits: nothing goes out";
    // Spaces between the groups are accepted and removed, leaving 16 digits, within the 12 to 19
    // allowed.
    add->editNumber(QStringLiteral("6225 8801 3770 6785"));
    add->nextClick();
    ASSERT_EQ(stack.wallet->checkCalls.size(), 1);
    EXPECT_EQ(stack.wallet->checkCalls[0].number, QStringLiteral("6225880137706785"));
    // An invalid card stops before the add request. The form keeps its contents, so the next press
    // checks the same card again without retyping.
    stack.wallet->checkCalls.takeFirst().done(CardCheck{false, QString()});
    EXPECT_EQ(toasts().last(), QStringLiteral("银行卡无效,请重新输入!"));
    EXPECT_TRUE(stack.wallet->addCalls.isEmpty());
    add->nextClick();
    // A valid check leads straight to the add request, with no second press. The reply holds just
    // the bank code; the bank name and the icon address in the request are derived from it.
    stack.wallet->checkCalls.takeFirst().done(CardCheck{true, QStringLiteral("CMB")});
    ASSERT_EQ(stack.wallet->addCalls.size(), 1);
    // A reference into the recorded calls: it is good until takeFirst() below removes the entry,
    // so the card's fields are checked before that.
    const NewBankCard& card = stack.wallet->addCalls[0].card;
    EXPECT_EQ(card.bankCode, QStringLiteral("CMB"));
    EXPECT_EQ(card.bankName, QStringLiteral("招商银行"));
    EXPECT_EQ(card.userName, QStringLiteral("演示一"));
    EXPECT_EQ(card.number, QStringLiteral("6225880137706785"));
    EXPECT_EQ(card.avatar, QStringLiteral("https://icons.test/combo.png?d=cashier&t=CMB"));
    stack.wallet->addCalls.takeFirst().done(true);
    EXPECT_TRUE(toasts().contains(QStringLiteral("银行卡添加成功")));
}

TEST_F(WalletScreens, BillsMonthsPagingFilterAndDetail) {
    auto* bills = open<WthdrawViewController, Routes::Bills>();
    ASSERT_TRUE(bills);
    ASSERT_EQ(stack.wallet->detailCalls.size(), 1);
    EXPECT_EQ(stack.wallet->detailCalls[0].pageSize, 20);
    stack.wallet->typeCalls.takeFirst()(QList<OrderType>{{QString(), QStringLiteral("全部")}, {QStringLiteral("25"), QStringLiteral("提现")}});
    QList<BillRow> page;
    // The two times are one second apart across a month's end, so they must fall under different
    // headers. With the 17 rows of the loop and the final one the page holds exactly 20, a full
    // page.
    page << bill(1, QStringLiteral("2021-04-01 00:00:00")) << bill(2, QStringLiteral("2021-03-31 23:59:59"), 23);
    for (int i = 3; i <= 19; ++i) page << bill(i, QStringLiteral("2021-03-01 10:00:00"));
    // An April row after the March ones, so the list is out of order on purpose; its type 21 is
    // one that gets no icon.
    page << bill(20, QStringLiteral("2021-04-02 10:00:00"), 21);
    stack.wallet->detailCalls.takeFirst().done(page);
    EXPECT_EQ(bills->pageIndex(), 2) << "20 rows: the next pull asks for page 2";
    ASSERT_EQ(bills->bills()->count(), 20);
    EXPECT_EQ(bills->bills()->at(0).month, QStringLiteral("2021-04"));
    EXPECT_EQ(bills->bills()->at(1).month, QStringLiteral("2021-03"));
    // A header goes on the first row of a month; this row shares March with the one above it.
    EXPECT_TRUE(bills->bills()->at(2).month.isEmpty());
    EXPECT_TRUE(bills->bills()->at(19).month.isEmpty()) << "an unsorted month gets no second header";
    // Row 1 was built with type 23, which is the one checked for the gold colour.
    EXPECT_TRUE(bills->bills()->at(1).gold);
    EXPECT_TRUE(bills->bills()->at(19).icon.isEmpty());
    EXPECT_EQ(bills->bills()->at(0).icon, QStringLiteral("selfwithdraw"));
    // The seconds are cut from the time in the list.
    EXPECT_EQ(bills->bills()->at(0).detail, QStringLiteral("2021-04-01 00:00"));
    bills->loadMore();
    ASSERT_EQ(stack.wallet->detailCalls.size(), 1);
    EXPECT_EQ(stack.wallet->detailCalls[0].pageIndex, 2);
    // The filter changes before page 2 came: the late page is dropped.
    bills->chooseType(1);
    EXPECT_EQ(bills->billtype(), QStringLiteral("提现"));
    ASSERT_EQ(stack.wallet->detailCalls.size(), 2);
    EXPECT_EQ(stack.wallet->detailCalls[1].type, QStringLiteral("25"));
    EXPECT_EQ(stack.wallet->detailCalls[1].pageIndex, 1);
    // The first entry is the older request, page 2 of the previous filter. Its row 99 must not
    // turn up in the filtered list.
    stack.wallet->detailCalls.takeFirst().done(QList<BillRow>{bill(99, QStringLiteral("2020-01-01 00:00:00"))});
    EXPECT_EQ(bills->bills()->count(), 0);
    QList<BillRow> short19;
    // One row short of the page size of 20, the largest page that still counts as the last.
    for (int i = 0; i < 19; ++i) short19 << bill(i, QStringLiteral("2021-03-01 10:00:00"));
    stack.wallet->detailCalls.takeFirst().done(short19);
    EXPECT_TRUE(bills->noMoreData());
    bills->loadMore();
    EXPECT_TRUE(stack.wallet->detailCalls.isEmpty()) << "19 rows end paging";

    bills->rowClick(0);
    ASSERT_EQ(stack.wallet->billCalls.size(), 1);
    // The detail screen opens when this reply arrives, not on the click itself, so the top screen
    // is read after it.
    stack.wallet->billCalls.takeFirst().done(QVariantMap{{"tradeNo", "B1"}, {"orderTime", "2021-03-01 10:00:00"}, {"type", "25"},
                                                         {"context", "余额提现"}, {"money", "150.00"}, {"handlingFee", "0.75"},
                                                         {"bankName", ""}, {"bankCardNumber", "************7893"}});
    auto* detail = qobject_cast<BilldetailViewController*>(stack.nav->topViewController());
    ASSERT_TRUE(detail);
    EXPECT_EQ(detail->icon(), QStringLiteral("selfwithdraw"));
    EXPECT_EQ(detail->money(), QStringLiteral("150.00"));
    // Money and icon have accessors of their own; the four rows hold the rest, with the fee third
    // and the card number right after it.
    ASSERT_EQ(detail->rows()->count(), 4);
    EXPECT_EQ(detail->rows()->at(2).title, QStringLiteral("手续费"));
    EXPECT_EQ(detail->rows()->at(3).detail, QStringLiteral("************7893"));
}

TEST_F(WalletScreens, MovementAndTopUpListsPageAndRetry) {
    // Consumption records: 20 a page, a short page ends; a failed page is asked for again.
    auto* expense = open<WalletListViewController, Routes::ExpenseRecords>();
    ASSERT_TRUE(expense);
    QList<BillRow> twenty;
    for (int i = 0; i < 20; ++i) twenty << bill(i, QStringLiteral("2021-03-01 10:00:00"));
    stack.wallet->detailCalls.takeFirst().done(twenty);
    EXPECT_EQ(expense->rows()->at(0).amount, QStringLiteral("-150.00元"));
    expense->loadMore();
    EXPECT_EQ(stack.wallet->detailCalls[0].pageIndex, 2);
    // A failed page leaves the page number at 2 and ends the loading state; otherwise the next
    // pull would skip a page or send nothing.
    stack.wallet->detailCalls.takeFirst().done(std::nullopt);
    expense->loadMore();
    EXPECT_EQ(stack.wallet->detailCalls[0].pageIndex, 2) << "the failed page again";
    stack.wallet->detailCalls.takeFirst().done(QList<BillRow>{bill(30, QStringLiteral("2021-02-01 10:00:00"))});
    EXPECT_TRUE(expense->noMoreData());

    // Small change: 10 a page; only an empty page ends; "暂无记录" while empty.
    auto* change = open<WalletListViewController, Routes::PayMoneyList>();
    // Opened on top of the expense list, whose requests have all been answered, so the first
    // recorded call now belongs to this screen.
    ASSERT_TRUE(change);
    EXPECT_EQ(change->title(), QStringLiteral("零钱明细"));
    EXPECT_EQ(stack.wallet->detailCalls[0].pageSize, 10);
    stack.wallet->detailCalls.takeFirst().done(QList<BillRow>{});
    EXPECT_TRUE(change->empty());
    // Refreshing has to lift the end mark left by the empty page, or the loadMore() below would
    // not send a request.
    change->refresh();
    stack.wallet->detailCalls.takeFirst().done(QList<BillRow>{bill(1, QStringLiteral("2021-03-01 10:00:00"))});
    EXPECT_FALSE(change->empty());
    change->loadMore();
    ASSERT_EQ(stack.wallet->detailCalls.size(), 1) << "a short page does not end the small change";
    stack.wallet->detailCalls.takeFirst().done(QList<BillRow>{});
    EXPECT_TRUE(change->noMoreData());

    // Top-ups: texts, paging ends on an empty page, "查 看" opens the row's record.
    auto* recharges = open<WalletListViewController, Routes::Recharges>();
    ASSERT_TRUE(recharges);
    // Two records that differ in status: "0" has a text of its own, "等待支付", while "2" has none and
    // the list shows the code as it is.
    stack.wallet->rechargeCalls.takeFirst().done(QList<RechargeRecord>{
        {QStringLiteral("2021-03-05 14:22:10"), QStringLiteral("50.00"), QStringLiteral("0"), QStringLiteral("CZ1"), QStringLiteral("银行卡"),
         QStringLiteral("快捷支付"), QStringLiteral("100001")},
        {QStringLiteral("2021-03-04 09:00:00"), QStringLiteral("300.00"), QStringLiteral("2"), QStringLiteral("CZ2"), QString(), QString(),
         QStringLiteral("100001")}});
    // The record's time is split at the space: the date becomes the title and the time of day the
    // detail.
    EXPECT_EQ(recharges->rows()->at(0).title, QStringLiteral("2021-03-05"));
    EXPECT_EQ(recharges->rows()->at(0).detail, QStringLiteral("14:22:10"));
    EXPECT_EQ(recharges->rows()->at(0).extra, QStringLiteral("等待支付"));
    EXPECT_EQ(recharges->rows()->at(1).extra, QStringLiteral("2"));
    // Two rows are enough to go on to page 2, as this list too ends on an empty page and not on a
    // short one.
    recharges->loadMore();
    EXPECT_EQ(stack.wallet->rechargeCalls[0].pageIndex, 2);
    stack.wallet->rechargeCalls.takeFirst().done(QList<RechargeRecord>{});
    EXPECT_TRUE(recharges->noMoreData());
    recharges->seeClick(1);
    auto* detail = qobject_cast<RechargeDetailsViewController*>(stack.nav->topViewController());
    ASSERT_TRUE(detail);
    EXPECT_EQ(detail->amount(), QStringLiteral("300.00"));
    // The detail screen leaves the status "2" blank, whereas the list row shows the code.
    EXPECT_EQ(detail->status(), QString());
    EXPECT_EQ(detail->rows()->at(0).detail, QStringLiteral("CZ2"));
}

// The screens as views, in Chinese and English.
TEST_F(WalletScreens, TheViewsInChineseAndEnglish) {
    // Held for the whole test, so that pictures are not taken in the middle of a transition.
    testsupport::NoAnimations still;
    // The types must be known to QML before the first view is loaded, or loading it would fail.
    wallet::registerQmlTypes();
    QDir().mkpath(QStringLiteral(SCREENSHOT_DIR));
    const QList<BankCard> cards{{QStringLiteral("************7893"), QStringLiteral("中国建设银行"), QString()},
                                {QStringLiteral("************6785"), QStringLiteral("招商银行"), QString()}};
    QList<BillRow> bills;
    // Two months and four types, so one picture shows month headers as well as different kinds of
    // rows.
    bills << bill(1, QStringLiteral("2026-12-18 09:30:00")) << bill(2, QStringLiteral("2026-12-16 12:00:00"), 10)
          << bill(3, QStringLiteral("2026-11-10 08:00:00"), 23) << bill(4, QStringLiteral("2026-11-08 20:15:00"), 20);
    bills[1].context = QStringLiteral("余额充值");
    bills[1].money = QStringLiteral("100.00");
    bills[1].accountDynamics = 0;
    bills[2].context = QStringLiteral("领取红包");
    bills[2].money = QStringLiteral("8.88");
    bills[2].accountDynamics = 0;
    bills[3].context = QStringLiteral("发出红包");
    bills[3].money = QStringLiteral("20.00");
    bills[3].amountRefund = QStringLiteral("5");
    for (const QString& language : {QStringLiteral("zh-Hans"), QStringLiteral("en")}) {
        // The language is set before the stack is rebuilt, so the screens of this round are
        // created in it.
        MLXLanguageManager::setUserLanguage(language);
        // Without this reset open() would push onto the previous round's stack instead of starting
        // a new one.
        stack.nav.reset();
        // Requests left from the previous round belong to screens that are gone. They have to be
        // cleared, because takeFirst() below must return the request of the new screen.
        stack.wallet->balanceCalls.clear();
        stack.wallet->cardCalls.clear();
        stack.wallet->detailCalls.clear();
        stack.wallet->typeCalls.clear();
        stack.wallet->rechargeCalls.clear();
        // Loads the current stack into a fresh harness, saves its picture and expects no QML
        // warnings. A failed load leaves just this lambda, since ASSERT returns from the function
        // it stands in, so the test goes on to the next screen.
        const auto shoot = [&](const QString& name) {
            testsupport::QmlHarness h;
            ASSERT_TRUE(testsupport::loadNavigationView(h, stack.nav.get())) << name.toStdString();
            // The view is given time to finish its layout before it is grabbed.
            h.settle();
            EXPECT_TRUE(h.grabToFile(QStringLiteral(SCREENSHOT_DIR "/wallet-%1-%2.png").arg(name, language)));
            EXPECT_EQ(h.warnings(), QStringList()) << name.toStdString();
        };
        auto* home = open<MyWalletViewController, Routes::Wallet>({QString(), QStringLiteral("演示一"), QStringLiteral("a100001")});
        ASSERT_TRUE(home);
        stack.wallet->balanceCalls.takeFirst()(QStringLiteral("1000.00"));
        shoot(QStringLiteral("home"));

        home->menuClick(3);
        shoot(QStringLiteral("safety"));
        stack.nav->popViewControllerAnimated(false);

        home->menuClick(0);
        stack.wallet->cardCalls.takeFirst()(cards);
        shoot(QStringLiteral("cards"));
        auto* cardList = qobject_cast<BankcardViewController*>(stack.nav->topViewController());
        cardList->bankClick();
        auto* add = qobject_cast<AddBankcardViewController*>(stack.nav->topViewController());
        add->editName(QStringLiteral("演示一"));
        add->editNumber(QStringLiteral("6225880137706785"));
        shoot(QStringLiteral("addcard"));
        // Two screens were opened since the home screen, the card list and the add form, hence two
        // pops.
        stack.nav->popViewControllerAnimated(false);
        stack.nav->popViewControllerAnimated(false);
        // Drops whatever card requests the visited screens left, so that the takeFirst() below
        // answers the withdrawal's own.
        stack.wallet->cardCalls.clear();

        // With no pay password the pay-password screen would lie over the withdrawal, and the cast
        // below would give null.
        stack.wallet->hasPin = true;
        home->withdrawClick();
        auto* withdraw = qobject_cast<withdrownumViewController*>(stack.nav->topViewController());
        ASSERT_TRUE(withdraw);
        stack.wallet->balanceCalls.takeFirst()(QStringLiteral("1000.00"));
        stack.wallet->cardCalls.takeFirst()(cards);
        withdraw->editAmount(QStringLiteral("150"));
        shoot(QStringLiteral("withdraw"));
        withdraw->bankClick();
        shoot(QStringLiteral("withdraw-sheet"));
        // The sheet is closed before withdrawing, so the pop-up is pictured without it.
        withdraw->exitClick();
        withdraw->withdrowClick();
        // Here the figures match the amount: 0.5 percent of 150 is 0.75, which leaves 149.25.
        stack.wallet->feeCalls.takeFirst().done(WithdrawalFee{QStringLiteral("149.25"), QStringLiteral("0.75"), QStringLiteral("0.5")});
        // Two of six digits show a partly filled password and stay short of the sixth, which would
        // start the withdrawal.
        withdraw->typeDigit(QStringLiteral("1"));
        withdraw->typeDigit(QStringLiteral("2"));
        // Clears any message still on the window, such as the one about processing, before the
        // pop-up is pictured.
        window.toast()->removeToast();
        shoot(QStringLiteral("withdraw-popup"));
        withdraw->closeDlg();
        stack.nav->popViewControllerAnimated(false);

        home->menuClick(2);
        auto* billList = qobject_cast<WthdrawViewController*>(stack.nav->topViewController());
        ASSERT_TRUE(billList);
        stack.wallet->typeCalls.takeFirst()(QList<OrderType>{{QString(), QStringLiteral("全部")}, {QStringLiteral("10"), QStringLiteral("余额充值")},
                                                             {QStringLiteral("20"), QStringLiteral("发出红包")}, {QStringLiteral("23"), QStringLiteral("领取红包")},
                                                             {QStringLiteral("24"), QStringLiteral("红包退回")}, {QStringLiteral("25"), QStringLiteral("余额提现")}});
        stack.wallet->detailCalls.takeFirst().done(bills);
        shoot(QStringLiteral("bills"));
        billList->appearClick();
        shoot(QStringLiteral("bills-filter"));
        billList->exitClick();
        billList->rowClick(0);
        // A fuller reply than in the bills test, with bank, holder and withdrawal status, so the
        // picture shows the detail screen with more of its rows.
        stack.wallet->billCalls.takeFirst().done(QVariantMap{{"tradeNo", "B0000000001"}, {"orderTime", "2026-12-18 09:30:00"}, {"type", "25"},
                                                             {"context", "余额提现"}, {"money", "150.00"}, {"handlingFee", "0.75"},
                                                             {"bankName", "招商银行"}, {"name", "演示一"},
                                                             {"bankCardNumber", "************6785"}, {"withdrawStatus", "11"}});
        shoot(QStringLiteral("billdetail"));
        // The detail first, then the bills, back to the home screen.
        stack.nav->popViewControllerAnimated(false);
        stack.nav->popViewControllerAnimated(false);

        // The small change and the top-ups are reached by route, as the four menu rows do not lead
        // to them.
        ViewControllerFactory::open<Routes::PayMoneyList>(stack.nav.get(), {}, false);
        stack.wallet->detailCalls.takeFirst().done(bills);
        shoot(QStringLiteral("smallchange"));
        stack.nav->popViewControllerAnimated(false);

        ViewControllerFactory::open<Routes::Recharges>(stack.nav.get(), {}, false);
        stack.wallet->rechargeCalls.takeFirst().done(QList<RechargeRecord>{
            {QStringLiteral("2026-12-17 14:22:10"), QStringLiteral("20.00"), QStringLiteral("0"), QStringLiteral("CZ20261217142210000004"),
             QStringLiteral("银行卡"), QStringLiteral("快捷支付"), QStringLiteral("100001")},
            {QStringLiteral("2026-12-16 09:00:00"), QStringLiteral("100.00"), QStringLiteral("1"), QStringLiteral("CZ20261216090000000003"),
             QStringLiteral("银行卡"), QStringLiteral("快捷支付"), QStringLiteral("100001")}});
        shoot(QStringLiteral("recharges"));
        auto* recharges = qobject_cast<WalletListViewController*>(stack.nav->topViewController());
        // The detail is built from the record already in the list, so no reply has to be played
        // before the picture.
        recharges->seeClick(1);
        shoot(QStringLiteral("recharge-detail"));
        // The clearing at the top of the loop does not cover these two lists, so they are emptied
        // here for the next language.
        stack.wallet->billCalls.clear();
        stack.wallet->feeCalls.clear();
    }
}

}  // namespace
}  // namespace test_wallet_screens
