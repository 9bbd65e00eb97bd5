// The red-packet screens on a stack with the recording wallet: the send screen's one payment per
// tap and PIN, the hand-back once even when the screen closed before the reply, the set-PIN path,
// the pay-password screen's request and its outcomes, the records' tabs and pages; and the views
// in Chinese and English (screenshots build/screenshots/red-packet-*.png).
#include "foundation/MLXLanguageManager.h"
#include "shell/navigation/PlaceholderViewController.h"
#include "shell/navigation/ViewControllerFactory.h"
#include "shell/routes/WalletRoutes.h"
#include "support/FakeClock.h"
#include "support/QmlHarness.h"
#include "support/QmlNavigation.h"
#include "support/ScreenStack.h"
#include "support/Wait.h"
#include "ui/Toast.h"
#include "ui/UIWindow.h"
#include "wallet/WalletScreens.h"
#include "wallet/pay/PaypasswordViewController.h"
#include "wallet/redpacket/HongCardController.h"
#include "wallet/redpacket/HongCardViewController.h"
#include "wallet/redpacket/OpenHongCard.h"
#include "wallet/redpacket/OpenHongCardController.h"

#include <QDir>
#include <functional>
#include <QQuickItem>
#include <gtest/gtest.h>

namespace test_red_packet_screens {
namespace {

using namespace wallet;

// Drives the red-packet and pay-password screens through a real navigation stack while the wallet
// behind them only records. A call made on that wallet is kept with its reply callback, and the
// test answers it by hand, so it decides when, in which order and with what result replies arrive.
// Screens are opened through routes, as the app does, and the size of the stack shows whether one
// has closed. The window's toasts, the fake clock and the delegate's list hold the remaining
// effects the tests read. The last test loads the same screens as QML views and saves pictures of
// them.
struct Handed {
    qint64 redId = 0;
    qint64 type = 0;
    QString text;
};

class RecordingDelegate : public RedEnvelopeDelegate {
public:
    // One entry per call and no merging, so a packet handed back twice shows as a size of 2.
    QList<Handed> handed;
    void sendRedEnvelope(qint64 redId, qint64 redPackType, const QString& text) override {
        handed.append({redId, redPackType, text});
    }
};

class RedPacketScreens : public ::testing::Test {
protected:
    // The language is set before a screen exists, because the tests compare Chinese texts. Members
    // are built before this body runs, so the window and clock are ready to be wired into the
    // stack.
    RedPacketScreens() {
        MLXLanguageManager::setUserLanguage(QStringLiteral("zh-Hans"));
        stack.window = &window;
        stack.timers = clock;
    }
    // The screens go first, while the window, the clock, the delegate and the Chinese setting are
    // still there. Left to member destruction, they would outlive the delegate member, which is
    // declared last and so destroyed first.
    ~RedPacketScreens() override {
        stack.nav.reset();
        MLXLanguageManager::resetSystemLanguage();
    }

    // Puts a placeholder chat at the root and the send screen above it, so the stack holds 2
    // controllers while the screen is open and 1 once it has closed. The result is null if the
    // route opened something of another type.
    HongCardController* pushSend(bool group) {
        stack.show(new PlaceholderViewController(QStringLiteral("TalkViewController"), true));
        auto* screen = qobject_cast<HongCardController*>(ViewControllerFactory::open<Routes::SendRed>(
            stack.nav.get(), {QStringLiteral("200002"), group ? 1 : 0, true, delegate}, false));
        return screen;
    }
    // Passes every digit on, even past the sixth or with the pop-up closed; ignoring the surplus
    // is the screen's job.
    void typePin(HongCardController* screen, const QString& digits) {
        for (const QChar d : digits) screen->typePinDigit(QString(d));
    }

    // Must stay above `installed`: members are initialised in declaration order, so the empty
    // route table has to be in place before wallet::install() adds to it.
    ViewControllerFactory::ScopedRoutes routes{ViewControllerFactory::ScopedRoutes::Empty};
    // Wrapping the call in an initialiser makes it run between `routes` and the members below,
    // before the stack is built.
    bool installed = [] {
        wallet::install();
        return true;
    }();
    UIWindow window;
    // Shared with stack.timers, so advancing it here moves the time the screens see.
    std::shared_ptr<testsupport::FakeClock> clock = std::make_shared<testsupport::FakeClock>();
    testsupport::ScreenStack stack;
    std::shared_ptr<RecordingDelegate> delegate = std::make_shared<RecordingDelegate>();
};

TEST_F(RedPacketScreens, OnePaymentPerTapAndPinAndOneHandBackAfterTheScreenClosed) {
    HongCardController* screen = pushSend(true);
    ASSERT_TRUE(screen);
    // Kind 1 in a group becomes order type 2, as checked below; the single packet of the next test
    // is type 1.
    screen->selectKind(1);
    // A refused edit answers false and leaves the form usable, so the valid amount can follow at
    // once.
    EXPECT_FALSE(screen->editAmount(QStringLiteral("-10")));
    ASSERT_TRUE(screen->editAmount(QStringLiteral("10.00")));
    ASSERT_TRUE(screen->editCount(QStringLiteral("3")));
    screen->clickSendRedEnvelopes();
    screen->clickSendRedEnvelopes();  // the second tap: the pop-up is already up
    EXPECT_EQ(screen->pinState(), HongCardController::PinEntering);
    // The sixth digit sends the payment by itself, with no confirm step. The 7, and the extra 6 on
    // the next line, arrive while that payment is in flight and must not begin a second PIN.
    typePin(screen, QStringLiteral("1234567"));  // the seventh digit goes nowhere
    typePin(screen, QStringLiteral("6"));
    // A tap while the payment is unanswered must not start another order, hence exactly one
    // recorded payment.
    screen->clickSendRedEnvelopes();
    ASSERT_EQ(stack.wallet->payments.size(), 1);
    // A reference into the recorder's list, so it is read before anything adds to or removes from
    // that list.
    const auto& paid = stack.wallet->payments.first();
    EXPECT_EQ(paid.pin, QStringLiteral("123456"));
    EXPECT_EQ(paid.order.type, 2);
    // Amounts travel as whole cents: "10.00" becomes 1000.
    EXPECT_EQ(paid.order.totalCents, 1000);
    EXPECT_EQ(paid.order.count, 3);
    // The greeting was not edited, so this is the default text being sent.
    EXPECT_EQ(paid.order.description, QStringLiteral("恭喜发财，大吉大利"));
    EXPECT_EQ(screen->pinLength(), 0) << "the digits are wiped once sent";
    // The user leaves before the reply: the packet still goes to the chat, once.
    screen->back();
    // Only the placeholder is left, yet the recorder still holds the reply callback, which is
    // answered next.
    EXPECT_EQ(stack.nav->viewControllers().size(), 1);
    // The id is 2^53 + 1, which a double cannot hold: a detour through floating point would give
    // 9007199254740992 and fail the check below.
    stack.wallet->payments.first().done(PaidRedPack{9007199254740993LL, 2, QStringLiteral("恭喜发财，大吉大利")});
    ASSERT_EQ(delegate->handed.size(), 1);
    EXPECT_EQ(delegate->handed[0].redId, 9007199254740993LL);
    EXPECT_EQ(delegate->handed[0].type, 2);
}

TEST_F(RedPacketScreens, PaidTheScreenShowsSuccessAndClosesAFailureKeepsTheForm) {
    HongCardController* screen = pushSend(false);
    ASSERT_TRUE(screen->editAmount(QStringLiteral("5")));
    screen->clickSendRedEnvelopes();
    typePin(screen, QStringLiteral("000000"));
    // takeFirst() removes the answered call, so the retry's payment is again the only one, at
    // index 0.
    stack.wallet->payments.takeFirst().done(std::nullopt);  // wrong PIN: the REST layer said why
    EXPECT_EQ(screen->pinState(), HongCardController::PinHidden);
    EXPECT_TRUE(delegate->handed.isEmpty());
    // Only the PIN has to be typed again after a failure; the amount stays as entered.
    EXPECT_EQ(screen->amount(), QStringLiteral("5"));
    screen->clickSendRedEnvelopes();
    typePin(screen, QStringLiteral("123456"));
    ASSERT_EQ(stack.wallet->payments.size(), 1);
    EXPECT_EQ(stack.wallet->payments[0].order.type, 1);
    // No count was entered: a single packet is sent with count 1.
    EXPECT_EQ(stack.wallet->payments[0].order.count, 1);
    stack.wallet->payments[0].done(PaidRedPack{7, 1, QStringLiteral("x")});
    // The hand-back happens on the reply itself, not when the screen closes.
    EXPECT_EQ(delegate->handed.size(), 1);
    EXPECT_EQ(screen->pinState(), HongCardController::PinPaid);
    EXPECT_EQ(stack.nav->viewControllers().size(), 2);
    // Closing hangs on the timer: the stack holds 2 controllers until the clock moves, then 1. The
    // closing must not hand the packet back again.
    clock->advance(1000);
    EXPECT_EQ(stack.nav->viewControllers().size(), 1);
    EXPECT_EQ(delegate->handed.size(), 1);
}

TEST_F(RedPacketScreens, ChecksWarnInOrderAndNoPinOpensThePayPasswordScreen) {
    HongCardController* screen = pushSend(true);
    // Each tap stops at the first check that fails, so three taps leave exactly three toasts: no
    // amount, then no count, then a count out of range.
    screen->clickSendRedEnvelopes();
    ASSERT_TRUE(screen->editAmount(QStringLiteral("1")));
    screen->clickSendRedEnvelopes();
    // The field accepts 101; the limit of 100 is applied on the tap.
    ASSERT_TRUE(screen->editCount(QStringLiteral("101")));
    screen->clickSendRedEnvelopes();
    EXPECT_EQ(window.toast()->texts(),
              (QStringList{QStringLiteral("请输入金额"), QStringLiteral("请输入红包个数"), QStringLiteral("红包个数须在1到100之间")}));
    ASSERT_TRUE(screen->editCount(QStringLiteral("3")));
    // The form is valid by now, so the missing PIN is the only thing left to stop the payment. It
    // is switched off after the screen opened, so the screen cannot rely on a state read earlier.
    stack.wallet->hasPin = false;
    screen->clickSendRedEnvelopes();
    EXPECT_TRUE(stack.wallet->payments.isEmpty());
    EXPECT_EQ(screen->pinState(), HongCardController::PinHidden);
    ASSERT_TRUE(qobject_cast<PaypasswordViewController*>(stack.nav->topViewController()));
}

TEST_F(RedPacketScreens, ThePayPasswordScreenSendsOnceAndStartsOverOnFailure) {
    // Set before the screen opens, so it starts with choosing a PIN and later sends an empty old
    // PIN.
    stack.wallet->hasPin = false;
    stack.show(new PlaceholderViewController(QStringLiteral("HongCardController"), true));
    auto* screen = qobject_cast<PaypasswordViewController*>(ViewControllerFactory::open<Routes::PayPassword>(stack.nav.get(), {}, false));
    ASSERT_TRUE(screen);
    const auto type = [&](const char* digits) {
        for (const char* d = digits; *d; ++d) screen->typeDigit(QString(QChar(*d)));
    };
    // Seven digits typed, six kept: the entry is 246810, and the final 1 is dropped.
    type("2468101");
    EXPECT_EQ(screen->entryLength(), 6);
    EXPECT_TRUE(screen->buttonOn());
    // The first press sends nothing; it clears the entry and asks for the same PIN again.
    screen->pwdClick();
    EXPECT_EQ(screen->entryLength(), 0);
    // The mismatch is reported on the sixth digit, without a press, and the entry starts afresh,
    // so the right digits can follow directly.
    type("246811");
    EXPECT_EQ(window.toast()->texts().last(), QStringLiteral("两次输入的密码不一样,请重新输入"));
    type("246810");
    screen->pwdClick();
    screen->pwdClick();  // in flight
    ASSERT_EQ(stack.wallet->pinUpdates.size(), 1);
    EXPECT_EQ(stack.wallet->pinUpdates[0].oldPin, QString());
    EXPECT_EQ(stack.wallet->pinUpdates[0].newPin, QStringLiteral("246810"));
    // A refused update returns to step 1, so the PIN must be both chosen and repeated again; the
    // earlier first entry no longer counts.
    stack.wallet->pinUpdates.takeFirst().done(false);
    EXPECT_EQ(screen->step(), 1);
    EXPECT_EQ(screen->instruction(), QStringLiteral("请设定支付密码,用于付款验证"));
    type("135790");
    screen->pwdClick();
    type("135790");
    screen->pwdClick();
    ASSERT_EQ(stack.wallet->pinUpdates.size(), 1);
    stack.wallet->pinUpdates[0].done(true);
    EXPECT_TRUE(window.toast()->texts().contains(QStringLiteral("密码设置成功")));
    EXPECT_EQ(stack.nav->viewControllers().size(), 1);
}

TEST_F(RedPacketScreens, RecordsPageAndDropALateReplyOfTheOtherTab) {
    stack.show(new PlaceholderViewController(QStringLiteral("OpenHongCardController"), true));
    auto* screen = qobject_cast<HongCardViewController*>(ViewControllerFactory::open<Routes::RedRecords>(stack.nav.get(), {}, false));
    ASSERT_TRUE(screen);
    // Opening the screen already requests page 1 of the received tab. That call stays unanswered
    // while the tab changes.
    ASSERT_EQ(stack.wallet->recordCalls.size(), 1);
    EXPECT_TRUE(stack.wallet->recordCalls[0].received);
    EXPECT_EQ(stack.wallet->recordCalls[0].pageIndex, 1);
    screen->selectRedType(false);
    ASSERT_EQ(stack.wallet->recordCalls.size(), 2);
    RedPackRecord r;
    r.type = 3;
    r.cents = 30;
    r.createTime = QStringLiteral("2026-12-18 10:00:00");
    // The replies are given in reverse order: the current tab's first, then the one left over from
    // the old tab. If the late one were not dropped, its 5-cent record would show up among the
    // sent rows.
    stack.wallet->recordCalls[1].done(QList<RedPackRecord>{r});
    RedPackRecord late;
    late.hasFromNickname = false;
    late.cents = 5;
    stack.wallet->recordCalls[0].done(QList<RedPackRecord>{late});  // the received tab's, too late
    ASSERT_EQ(screen->rows()->count(), 1);
    EXPECT_EQ(screen->rows()->rows()[0].name, QStringLiteral("  群组普通红包"));
    // 30 cents on the sent tab: divided by 100, two decimals, and a minus sign.
    EXPECT_EQ(screen->rows()->rows()[0].amount, QStringLiteral("-0.30元"));
    EXPECT_FALSE(screen->empty());
    screen->loadMore();
    ASSERT_EQ(stack.wallet->recordCalls.size(), 3);
    EXPECT_EQ(stack.wallet->recordCalls[2].pageIndex, 2);
    // An empty page 2 ends the paging, but the row from page 1 stays, so it is not the empty
    // state.
    stack.wallet->recordCalls[2].done(QList<RedPackRecord>{});
    EXPECT_TRUE(screen->noMoreData());
    screen->selectRedType(true);
    // Going back to the received tab made a fresh request, the fourth call; an empty first page
    // does give the empty state.
    stack.wallet->recordCalls[3].done(QList<RedPackRecord>{});
    EXPECT_TRUE(screen->empty());
}

// The screens as views, in Chinese and English: both send screens, the PIN pop-up, the
// pay-password screen, the detail and the records.
TEST_F(RedPacketScreens, TheViewsInChineseAndEnglish) {
    testsupport::NoAnimations still;
    wallet::registerQmlTypes();
    QDir().mkpath(QStringLiteral(SCREENSHOT_DIR));
    // Awkward on purpose: markup in the greeting, a receiver without a nickname, and a list entry
    // that is no map. The view has to load all this without a QML warning.
    const QVariantMap reply{
        {"redRecord", QVariantMap{{"fromId", "100001"}, {"fromNickname", "Demo One"}, {"description", "<b>大吉大利</b>"},
                                  {"myAmount", "3.50"}, {"type", 2}, {"status", 0}, {"counts", 3},
                                  {"amountReceived", "5.25"}, {"money", "10.00"}}},
        {"redReceiveds", QVariantList{QVariantMap{{"toId", "100002"}, {"toNickname", "Demo Two"}, {"isMax", true},
                                                  {"createTime", "2026-12-18 10:00:00"}, {"amountReceived", "3.50"}},
                                      QVariantMap{{"toId", "100003"}, {"isMax", false},
                                                  {"createTime", "2026-12-18 10:01:00"}, {"amountReceived", "1.75"}},
                                      QString("not a receiver")}}};
    for (const QString& language : {QStringLiteral("zh-Hans"), QStringLiteral("en")}) {
        MLXLanguageManager::setUserLanguage(language);
        // Each shot has its own harness, so the warnings checked at its end belong to that view
        // alone. ASSERT_TRUE needs a function returning void and leaves just this lambda, so the
        // test goes on after a view fails to load.
        const auto shoot = [&](const QString& name, const std::function<void()>& arrange) {
            testsupport::QmlHarness h;
            ASSERT_TRUE(testsupport::loadNavigationView(h, stack.nav.get())) << name.toStdString();
            if (arrange) arrange();
            h.settle();
            // The avatars' pictures drawn (the provider's initials) before the grab.
            EXPECT_TRUE(testsupport::waitUntil([&] {
                // For a QML Image, status 1 is Ready. Hidden pictures are skipped, and a view
                // without avatars passes at once.
                for (QQuickItem* picture : h.findAll(QStringLiteral("avatarPicture")))
                    if (picture->isVisible() && picture->property("status").toInt() != 1) return false;
                return true;
            }));
            h.settle();
            EXPECT_TRUE(h.grabToFile(QStringLiteral(SCREENSHOT_DIR "/red-packet-%1-%2.png").arg(name, language)));
            EXPECT_EQ(h.warnings(), QStringList()) << name.toStdString();
        };
        HongCardController* single = pushSend(false);
        single->editAmount(QStringLiteral("131072"));
        single->editAmount(QStringLiteral("13107.01"));
        shoot(QStringLiteral("send-single"), nullptr);
        HongCardController* group = pushSend(true);
        group->selectKind(2);
        group->editAmount(QStringLiteral("0.1"));
        group->editCount(QStringLiteral("3"));
        group->editGreeting(QStringLiteral("新年快乐"));
        shoot(QStringLiteral("send-group"), nullptr);
        group->clickSendRedEnvelopes();
        // Two digits only, to show a half-filled PIN; a sixth would send the payment.
        group->typePinDigit(QStringLiteral("1"));
        group->typePinDigit(QStringLiteral("2"));
        shoot(QStringLiteral("pin"), nullptr);
        group->closePin();

        // With a PIN already set, the screen is drawn in its other form from the one tested above.
        stack.wallet->hasPin = true;
        ViewControllerFactory::open<Routes::PayPassword>(stack.nav.get(), {}, false);
        auto* pay = qobject_cast<PaypasswordViewController*>(stack.nav->topViewController());
        ASSERT_TRUE(pay);
        for (const char* d : {"1", "2", "3"}) pay->typeDigit(QString::fromLatin1(d));
        shoot(QStringLiteral("paypassword"), nullptr);

        stack.show(new PlaceholderViewController(QStringLiteral("TalkViewController"), true));
        ViewControllerFactory::open<Routes::OpenRed>(stack.nav.get(), {reply}, false);
        auto* detail = qobject_cast<OpenHongCardController*>(stack.nav->topViewController());
        ASSERT_TRUE(detail);
        EXPECT_EQ(detail->rows()->count(), 3);
        EXPECT_EQ(detail->greeting(), QStringLiteral("<b>大吉大利</b>")) << "plain text";
        EXPECT_EQ(detail->myAmount(), QStringLiteral("3.50"));
        shoot(QStringLiteral("detail"), nullptr);

        detail->pushRed();
        auto* records = qobject_cast<HongCardViewController*>(stack.nav->topViewController());
        ASSERT_TRUE(records);
        QList<RedPackRecord> rows;
        // Integer division gives 13107201, 6553600, 4369067 and 3276800 cents, so amounts of
        // different size appear. Row 2 has no sender nickname, and the days run from 10 to 13
        // December.
        for (int i = 0; i < 4; ++i) {
            RedPackRecord r;
            r.hasFromNickname = i != 2;
            r.fromNickname = i == 0 ? QStringLiteral("李娜") : QStringLiteral("Demo Two");
            r.cents = 13107201 / (i + 1);
            r.createTime = QStringLiteral("2026-12-1%1 09:30:00").arg(i);
            rows << r;
        }
        // last() is the request made by the records screen just opened; the list may hold earlier
        // ones.
        stack.wallet->recordCalls.last().done(rows);
        shoot(QStringLiteral("records"), nullptr);
        // Drops this language's callbacks before the next pass opens its own screens.
        stack.wallet->recordCalls.clear();
    }
}

}  // namespace
}  // namespace test_red_packet_screens
