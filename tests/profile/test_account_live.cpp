// The account-safety and profile screens against the local server, over the real account service
// (on a test user's REST client): profile fields, the password, the phone number, the bindings
// and the avatar, each checked on the server and on the device; no password reaches the log.
#include "AccountFixture.h"

#include "profile/AccountSafetyScreens.h"
#include "profile/BindScreens.h"
#include "profile/PasswordScreens.h"
#include "profile/UserEditScreens.h"
#include "profile/UserViewController.h"
#include "server/ClientConfig.h"
#include "server/HeadHelper.h"
#include "storage/LoginUserArchive.h"
#include "storage/SecretStore.h"
#include "support/DevServer.h"
#include "support/DevUser.h"
#include "support/Wait.h"

#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QRegularExpression>

using namespace profile;

namespace profiletest {
namespace {

using UserContext = testsupport::DevUser;
using Reply = testsupport::DevUser::Reply;

// The helpers and tests get the server here, so they all ask for it with the same options.
testsupport::DevServer& server() {
    testsupport::DevServer::Options o;
    o.seedDemo = true;
    return testsupport::suiteDevServer(o);
}

// Adds real users and a real service to the fixture. The recording service of the base is still
// built, but these tests give their screens the one from serviceOf().
class AccountLive : public AccountTest {
protected:
    AccountLive() {
        // Keeps the secrets of a test in memory; the destructor takes this store away again so the
        // next test starts with its own.
        SecretStore::setShared(std::make_shared<MemorySecretStore>());
        const auto loaded = ClientConfig::load(server().clientConfigPath());
        EXPECT_TRUE(loaded.config.has_value()) << loaded.error.toStdString();
        // EXPECT does not stop the constructor, so a failed load must be kept from being
        // dereferenced here.
        if (loaded.config) ClientConfig::install(*loaded.config);
    }
    ~AccountLive() override { SecretStore::setShared(nullptr); }

    // A new user of the server ("<name>", password "first-pass"), signed in with its own record.
    std::unique_ptr<UserContext> newUser(const QString& name) {
        // Creating an account needs a client with no user; the signed-in client is a separate one
        // made afterwards.
        auto anonymous = std::make_unique<UserContext>();
        anonymous->ip->BASE_URL = server().httpBase();
        const Reply made = anonymous->post(QStringLiteral("api/auth/addUser"),
                                           {{"mobile", name}, {"password", kFirstPassword}, {"nickname", name}});
        EXPECT_TRUE(made.ok) << name.toStdString();
        auto user = UserContext::signIn(server(), name);
        user->ip->BASE_URL_UPLOAD = server().httpBase();
        // Read from the installed configuration, so the fixture's constructor must have run
        // ClientConfig::install() first.
        user->ip->ALIYUNOSS = ClientConfig::current().avatarBaseUrl;
        // The record as a sign-in gives it.
        const Reply me = user->post(QStringLiteral("api/friend/personalInformation"), {{"userUid", user->uid()}});
        IMLoginUser record = IMLoginUser::fromMap(me.data.toMap());
        // The assignment below replaces the whole signed-in record. The id and the token are
        // carried over first, or the client would be left with whatever the profile reply holds
        // for them.
        record.userUid = user->user->userUid;
        record.accessToken = user->user->accessToken;
        *user->user = record;
        return user;
    }
    // The account service over the user's client; the record is the user's, archived on change.
    std::shared_ptr<AccountService> serviceOf(UserContext& user) {
        AccountService::Parts parts;
        // A plain pointer: the user must outlive the service. The tests declare the user first, so
        // it is destroyed last.
        parts.context = &user;
        // Both lambdas hold this same pointer, so what store writes is what the next read returns,
        // and the client's own record changes with it.
        IMLoginUserPtr record = user.user;
        parts.user = [record] { return *record; };
        parts.store = [record](const IMLoginUser& changed) {
            *record = changed;
            // Written after the record in memory, so the archive can be compared with what the
            // service reports.
            LoginUserArchive::write(changed);
        };
        parts.avatarChanged = [this](const QString& uid, qint64 version) { avatarChanges << qMakePair(uid, version); };
        return AccountService::over(std::move(parts));
    }
    // Asks the server directly, past the service, so a check on the result cannot be satisfied by
    // the record on the device.
    static QVariantMap profileOf(UserContext& user) {
        return user.post(QStringLiteral("api/friend/personalInformation"), {{"userUid", user.uid()}}).data.toMap();
    }
    // Uses a fresh client for each attempt, so no earlier session can help the sign-in. The tests
    // pass loginType 1 with a password and 3 with an SMS code.
    static bool signsIn(const QVariantMap& body) {
        UserContext anonymous;
        anonymous.ip->BASE_URL = server().httpBase();
        return anonymous.post(QStringLiteral("api/auth/login"), body).ok;
    }
    // The SMS code the server issued last for the number (it prints each).
    static QString lastSmsCode(const QString& mobile) {
        // Only the digits after the number are captured, and the number is escaped so that it is
        // matched literally.
        const QRegularExpression line(QStringLiteral("devserver code sms:%1 (\\d+)").arg(QRegularExpression::escape(mobile)));
        QString code;
        // Goes on to the last match: after codes 1111 and 2222 for one number the result is 2222.
        // With no match it stays empty, which the caller has to check.
        for (auto it = line.globalMatch(server().output()); it.hasNext();) code = it.next().captured(1);
        return code;
    }
    static QByteArray fetch(const QString& url) {
        QNetworkAccessManager network;
        // Declared after the manager so that it is destroyed first. The manager is the reply's
        // parent and would otherwise delete it a second time.
        std::unique_ptr<QNetworkReply> reply(network.get(QNetworkRequest(QUrl(url))));
        EXPECT_TRUE(testsupport::waitUntil([&] { return reply->isFinished(); }, 20000));
        // A failed download gives empty bytes; they decode to a null image of width 0, so the
        // caller's width check fails.
        return reply->error() == QNetworkReply::NoError ? reply->readAll() : QByteArray();
    }
    // Waits until the screen has left the stack.
    bool waitForDepth(int wanted) {
        // The depth must match exactly, so one screen too few fails as well. The replies come over
        // a real connection, so this waits for them instead of moving the fake clock.
        return testsupport::waitUntil([&] { return stack_.nav->depth() == wanted; }, 20000);
    }

    static inline const QString kFirstPassword = QStringLiteral("first-pass");
    // Filled by the service's avatarChanged callback, one entry for each call, so a repeated
    // notice shows up as a second entry.
    QList<QPair<QString, qint64>> avatarChanges;
};

TEST_F(AccountLive, ANicknameIsSavedTrimmedOnTheServerAndInTheArchive) {
    auto user = newUser(QStringLiteral("nickuser"));
    const auto service = serviceOf(*user);
    auto* editor = push(new UserEditNicknameViewController(service));
    // Two spaces before the name and one after it; the server, the service and the archive must
    // all hold plain "Bob".
    editor->edit(QStringLiteral("  Bob "));
    editor->doSave();
    ASSERT_TRUE(waitForDepth(1));
    EXPECT_EQ(toasts().last(), QStringLiteral("保存成功"));
    EXPECT_EQ(profileOf(*user).value("nickname").toString(), QStringLiteral("Bob"));
    EXPECT_EQ(service->me().nickname, QStringLiteral("Bob"));
    // What a fresh start reads back.
    const auto archived = LoginUserArchive::read();
    ASSERT_TRUE(archived.user.has_value()) << archived.error.toStdString();
    EXPECT_EQ(archived.user->nickname, QStringLiteral("Bob"));

    // A blank nickname, or one for another user, is refused by the server too.
    EXPECT_FALSE(user->post(QStringLiteral("api/auth/updateUser"), {{"userUid", user->uid()}, {"nickName", "  "}}).ok);
    // The request goes out with the first user's session but names the second user's id. Reading
    // the second profile afterwards shows that the refusal also left it unchanged.
    auto other = newUser(QStringLiteral("nickother"));
    EXPECT_FALSE(user->post(QStringLiteral("api/auth/updateUser"), {{"userUid", other->uid()}, {"nickName", "X"}}).ok);
    EXPECT_EQ(profileOf(*other).value("nickname").toString(), QStringLiteral("nickother"));
}

TEST_F(AccountLive, TheSexAndTheSignatureChange) {
    auto user = newUser(QStringLiteral("sexuser"));
    const auto service = serviceOf(*user);
    // The new user must start at 1, or finding 0 after the save would prove nothing.
    ASSERT_EQ(profileOf(*user).value("userSex").toString(), QStringLiteral("1"));
    auto* sex = push(new UserEditSexViewController(service));
    // The row is not the stored value: row 1 is saved as 0, which isMan() reports as false and the
    // profile screen shows as 女.
    sex->chooseClick(1);
    sex->doSave();
    ASSERT_TRUE(waitForDepth(1));
    EXPECT_EQ(profileOf(*user).value("userSex").toString(), QStringLiteral("0"));
    EXPECT_FALSE(service->me().isMan());

    // The root is still on the stack from the first push, so the depth goes from 1 to 2 and back
    // again.
    auto* sign = push(new UserEditSignViewController(service));
    sign->edit(QStringLiteral(" 周末去爬山 "));
    sign->doSave();
    ASSERT_TRUE(waitForDepth(1));
    EXPECT_EQ(profileOf(*user).value("whatsUp").toString(), QStringLiteral("周末去爬山"));
    // Created after both saves, so its texts come from the record the service now holds.
    auto* centre = push(new UserViewController(service));
    EXPECT_EQ(centre->signature(), QStringLiteral("周末去爬山"));
    EXPECT_EQ(centre->sexText(), QStringLiteral("女"));
}

TEST_F(AccountLive, AfterAPasswordChangeTheNewOneSignsInTheOldIsRefusedAndNoneIsLogged) {
    auto user = newUser(QStringLiteral("pwuser"));
    const auto service = serviceOf(*user);
    // Starts after the user was created, so it covers the form's requests and the sign-ins below,
    // not the setup.
    testsupport::LogCapture log;
    const QString newPassword = QStringLiteral("second-pass-7");

    auto* form = push(new SetingttmsgViewController(service));
    form->setOldText(QStringLiteral("wrong-old-pass"));
    form->setNewText(newPassword);
    form->setConfirmText(newPassword);
    form->submitClick();
    // A refused form stays on the stack, so there is no change of depth to wait for; submitting()
    // turning false marks the reply.
    ASSERT_TRUE(testsupport::waitUntil([&] { return !form->submitting(); }, 20000));
    EXPECT_EQ(top(), form);  // the server checks the old password

    // The old password is now right and the two new ones agree, which leaves the length as the
    // reason for the refusal.
    form->setOldText(kFirstPassword);
    form->setNewText(QStringLiteral("abc"));
    form->setConfirmText(QStringLiteral("abc"));
    form->submitClick();  // this form sends a short one; the server refuses it
    ASSERT_TRUE(testsupport::waitUntil([&] { return !form->submitting(); }, 20000));
    EXPECT_EQ(top(), form);

    // The form is still the same one, so the right old password from the step before is used
    // again.
    form->setNewText(newPassword);
    form->setConfirmText(newPassword);
    form->submitClick();
    ASSERT_TRUE(waitForDepth(1));
    EXPECT_EQ(toasts().last(), QStringLiteral("设置成功"));

    // Both directions are needed: accepting the new password alone would not show that the old one
    // stopped working.
    EXPECT_TRUE(signsIn({{"loginType", "1"}, {"userName", "pwuser"}, {"password", newPassword}}));
    EXPECT_FALSE(signsIn({{"loginType", "1"}, {"userName", "pwuser"}, {"password", kFirstPassword}}));
    // The capture is still running here, so the passwords sent by signsIn() are covered too.
    for (const QString& secret : {kFirstPassword, newPassword, QStringLiteral("wrong-old-pass")})
        EXPECT_FALSE(log.contains(secret)) << secret.toStdString();
}

TEST_F(AccountLive, AfterAPhoneChangeTheNewNumberSignsInWithItsCode) {
    auto user = newUser(QStringLiteral("phoneuser"));
    const auto service = serviceOf(*user);
    // Emptied first, so the number found here later must have been written by this change.
    UserDefaults::setValue(QStringLiteral("mobile"), QString());
    const QString mobile = QStringLiteral("13912340057");
    testsupport::LogCapture log;

    auto* screen = push(new ChangeNumberViewController(service));
    screen->setPhone(mobile);
    screen->sendClick();
    // The code exists only once the server has printed it, so wait before reading it. The space at
    // the end keeps a longer number that starts with the same digits from matching.
    ASSERT_TRUE(server().waitForOutput(QStringLiteral("devserver code sms:") + mobile + QStringLiteral(" ")));
    const QString code = lastSmsCode(mobile);
    ASSERT_FALSE(code.isEmpty());
    screen->setSmsCode(code);
    screen->loginClick();
    ASSERT_TRUE(waitForDepth(1));
    EXPECT_EQ(toasts().last(), QStringLiteral("更换手机号成功"));
    EXPECT_EQ(UserDefaults::stringValue(QStringLiteral("mobile")), mobile);
    EXPECT_FALSE(log.contains(code));

    // A code once used is gone; a new one signs the user in by the new number.
    EXPECT_FALSE(signsIn({{"loginType", "3"}, {"userName", mobile}, {"mobileCode", code}}));
    UserContext anonymous;
    anonymous.ip->BASE_URL = server().httpBase();
    ASSERT_TRUE(anonymous.post(QStringLiteral("api/general/getSmsCode"), {{"mobile", mobile}}).ok);
    ASSERT_TRUE(server().waitForOutput(QStringLiteral("devserver code sms:") + mobile + QStringLiteral(" ")));
    const Reply signedIn = anonymous.post(QStringLiteral("api/auth/login"),
                                          {{"loginType", "3"}, {"userName", mobile}, {"mobileCode", lastSmsCode(mobile)}});
    ASSERT_TRUE(signedIn.ok);
    // The same id shows that the number now belongs to this account and that the sign-in did not
    // lead to another one.
    EXPECT_EQ(signedIn.data.toMap().value("authed_info").toMap().value("userUid").toString(), user->uid());
}

TEST_F(AccountLive, EachBindingIsSavedAndShowsOnReturn) {
    auto user = newUser(QStringLiteral("binduser"));
    const auto service = serviceOf(*user);
    // Cleared so that a value found below can only come from the binding made in the loop.
    for (const char* key : {"qqNumber", "wxNumber", "mailboxUrl"}) UserDefaults::setValue(QLatin1String(key), QString());
    auto* list = push(new MoreSafesetViewController(service));
    // One key serves both checks: it names the setting on the device and the field in the server's
    // profile.
    const struct {
        int row;
        const char* value;
        const char* key;
    } cases[] = {{0, "10086002", "qqNumber"}, {1, "bind_user", "wxNumber"}, {2, "bind.user@example.com", "mailboxUrl"}};
    for (const auto& c : cases) {
        // The root and the list make depth 2, and the row opens a third screen. Waiting for 2
        // below therefore means that the binding screen has closed and the list is back.
        list->didSelectRow(c.row);
        auto* bind = qobject_cast<BindViewController*>(top());
        ASSERT_TRUE(bind);
        bind->setText(QString::fromUtf8(c.value));
        bind->bindClick();
        ASSERT_TRUE(waitForDepth(2)) << c.key;
        // The list is the same object throughout, so it has to take up the new value when it
        // returns, not only when it is created.
        EXPECT_EQ(list->values().at(c.row), QString::fromUtf8(c.value));
        EXPECT_EQ(UserDefaults::stringValue(QLatin1String(c.key)), QString::fromUtf8(c.value));
        EXPECT_EQ(profileOf(*user).value(QLatin1String(c.key)).toString(), QString::fromUtf8(c.value));
    }
}

TEST_F(AccountLive, APickedAvatarShowsWithItsNewVersionAndTheServerServesIt) {
    auto user = newUser(QStringLiteral("avataruser"));
    const auto service = serviceOf(*user);
    auto* centre = push(new UserViewController(service));
    EXPECT_EQ(centre->avatorPath(), QString());  // no avatar yet

    // Stands in for the device's picker. Only the album delivers a picture, and it does so at
    // once, inside takeAlbum().
    class Picker : public MLImagePickerWrapper {
    public:
        QImage picture;
        MLImagePickerCompleteDelegate* delegate = nullptr;
        void takePhoto() override {}
        void takeVideo() override {}
        void takeAlbum(int) override { delegate->processImagePickerComplete(picture, kTagAlbum); }
        void takeAlbumVideo() override {}
        void setAllowPickingGif(bool) override {}
        bool allowPickingGif() const override { return false; }
        bool enableCrop() const override { return true; }
    };
    auto* screen = new ProfileAvatarViewController(service, centre->avatorPath());
    // Must be set before the sheet is used. The maker gets the screen and makes it the delegate,
    // so the picture goes back to the screen that asked.
    screen->setPickerMaker([](ProfileAvatarViewController* s) {
        auto picker = std::make_unique<Picker>();
        // Smaller than the width checked at the end, so that check passes only if the picture was
        // scaled up on the way.
        picker->picture = QImage(320, 320, QImage::Format_RGB32);
        // A QImage made from a size has undefined pixels until it is filled.
        picker->picture.fill(QColor(0x2e, 0x8b, 0x57));
        picker->delegate = s;
        return picker;
    });
    stack_.nav->pushViewController(screen, false);
    screen->changeAvator();
    // This choice has to lead to takeAlbum(), since the picker's other methods deliver nothing and
    // the wait below would run out.
    screen->sheetChose(1);
    ASSERT_TRUE(waitForDepth(2));
    EXPECT_EQ(top(), centre);

    const RosterElementEntity me = service->me();
    EXPECT_GT(me.avatarVersion, 0);
    EXPECT_TRUE(me.userAvatarFileName.contains(QStringLiteral("/download/")));
    const QVariantMap onServer = profileOf(*user);
    // The version becomes part of the picture's address, so the device and the server have to
    // agree on it.
    EXPECT_EQ(onServer.value("avatarVersion").toLongLong(), me.avatarVersion);
    EXPECT_EQ(onServer.value("userAvatarFileName").toString(), me.userAvatarFileName);
    // The two addresses carry the version differently: with version 7, avatar() contains "v=7" and
    // avatorPath() ends in "?timestamp=7".
    EXPECT_TRUE(centre->avatar().contains(QStringLiteral("v=%1").arg(me.avatarVersion)));
    EXPECT_TRUE(centre->avatorPath().endsWith(QStringLiteral("?timestamp=%1").arg(me.avatarVersion)));
    // Exactly one notice is expected for one change; the size is asserted because first() on an
    // empty list is not allowed.
    ASSERT_EQ(avatarChanges.size(), 1);
    EXPECT_EQ(avatarChanges.first(), qMakePair(user->uid(), me.avatarVersion));

    // The address every client loads: the uploaded JPEG, 640 pixels wide.
    const QImage served = QImage::fromData(fetch(centre->avatorPath()));
    EXPECT_EQ(served.width(), HeadHelper::kAvatarWidth);

    // A name that is no upload of this user's is refused; the version stays.
    EXPECT_FALSE(user->post(QStringLiteral("api/auth/updateUser"),
                            {{"userUid", user->uid()}, {"userAvatar", "http://elsewhere.test/x.jpg"}})
                     .ok);
    EXPECT_EQ(profileOf(*user).value("avatarVersion").toLongLong(), me.avatarVersion);
}

TEST_F(AccountLive, EveryRequestCarriesTheSignedInUsersOwnId) {
    auto user = newUser(QStringLiteral("iduser"));
    auto other = newUser(QStringLiteral("idother"));
    // The body names the other user: every change is refused by the server.
    const struct {
        const char* path;
        QVariantMap body;
    } cases[] = {
        {"api/auth/updateUser", {{"nickName", "X"}}},
        {"api/auth/updateUser", {{"qqNumber", "123456"}}},
        {"api/auth/updatePwd", {{"oldPwd", "first-pass"}, {"newPwd", "another-1"}}},
        {"api/auth/userChangePhoneNumber", {{"mobile", "13900000000"}, {"mobileCode", "0"}}},
    };
    for (const auto& c : cases) {
        QVariantMap body = c.body;
        // The id is added here, so each case differs only in its path and the fields it tries to
        // change, while the session stays the first user's.
        body.insert("userUid", other->uid());
        EXPECT_FALSE(user->post(QString::fromLatin1(c.path), body).ok) << c.path;
    }
    // The password case gives an old password that is right for both users. If the server had
    // ignored the id in the body and changed the sender's own password, this sign-in would fail.
    EXPECT_TRUE(signsIn({{"loginType", "1"}, {"userName", "iduser"}, {"password", kFirstPassword}}));
}

}  // namespace
}  // namespace profiletest
