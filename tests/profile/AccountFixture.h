/*
 * Keeps account requests in a list instead of sending them, so a test decides when and how each
 * one ends. A screen's request is stored with its kind, its arguments as text and its completion,
 * and answer() later runs the newest completion of that kind. The avatar upload is the exception:
 * its two outcomes wait in fields that the test calls itself. The fixture shares one such service
 * with the screens it pushes, and its destructor drops the waiting completions before the base
 * fixture takes down the stack and window.
 */
#pragma once
// The account-safety and profile screens' tests: a recording account service whose requests the
// tests answer, on the settings tests' window, clock and data folder.

#include "ProfileFixture.h"

#include "foundation/UserDefaults.h"
#include "profile/AccountService.h"

namespace profiletest {

// No request changes record or address, even when answered with true. A test that wants a screen
// to read a new value has to set it here first.
class FakeAccountService : public profile::AccountService {
public:
    // The arguments stand in the order of the method's parameters, an enum as its key text. The
    // completion is null for an avatar upload.
    struct Call {
        QString what;
        QStringList args;
        Done done;
    };
    QList<Call> calls;
    IMLoginUser record;
    QString address;
    int prepared = 0;
    std::function<void(const QString&, qint64)> uploaded;
    std::function<void()> uploadFailed;

    QStringList names() const {
        QStringList out;
        for (const Call& c : calls) out << c.what;
        return out;
    }
    int count(const QString& what) const { return int(names().count(what)); }
    // Searches from the newest call back. An empty list can mean that no such request was made, so
    // check count() as well.
    QStringList lastArgs(const QString& what) const {
        for (qsizetype i = calls.size() - 1; i >= 0; --i)
            if (calls[i].what == what) return calls[i].args;
        return {};
    }
    // Drops the completions kept for the test (the avatar upload's holds this service itself):
    // the fixture calls it as it ends, so that nothing outlives its test.
    void dropCompletions() {
        calls.clear();
        uploaded = nullptr;
        uploadFailed = nullptr;
    }
    // Answers the latest request of that kind.
    void answer(const QString& what, bool ok) {
        for (qsizetype i = calls.size() - 1; i >= 0; --i)
            if (calls[i].what == what) {
                // Runs a copy, because the completion may send another request, and appending to
                // the list can move or free the entry. The entry stays in the list after the
                // answer, so count() still includes it and a second answer() runs the same
                // completion again.
                const Done done = calls[i].done;
                if (done) done(ok);
                return;
            }
        ADD_FAILURE() << "no request " << what.toStdString();
    }

    IMLoginUser user() const override { return record; }
    RosterElementEntity me() const override { return record.roster(); }
    QString setting(const QString& key) const override { return UserDefaults::stringValue(key); }
    QString avatarAddress() const override { return address; }
    void updateField(Field field, const QString& value, Done done) override {
        calls.append({QStringLiteral("updateField"), {key(field), value}, std::move(done)});
    }
    void changePassword(const QString& oldPassword, const QString& newPassword, Done done) override {
        calls.append({QStringLiteral("changePassword"), {oldPassword, newPassword}, std::move(done)});
    }
    void requestSmsCode(const QString& areaCode, const QString& mobile, Done done) override {
        calls.append({QStringLiteral("requestSmsCode"), {areaCode, mobile}, std::move(done)});
    }
    void changePhone(const QString& mobile, const QString& smsCode, Done done) override {
        calls.append({QStringLiteral("changePhone"), {mobile, smsCode}, std::move(done)});
    }
    void bind(Binding binding, const QString& value, Done done) override {
        calls.append({QStringLiteral("bind"), {key(binding), value}, std::move(done)});
    }
    std::optional<QString> prepareAvatar(const QImage& image) override {
        // Counted before the null check, so a picture that could not be prepared counts too.
        ++prepared;
        if (image.isNull()) return std::nullopt;
        return QStringLiteral("%1_prepared.jpg").arg(record.userUidText());
    }
    void uploadAvatar(const QString& fileName, std::function<void()> processing, std::function<void()> failed,
                      std::function<void(const QString&, qint64)> done) override {
        // With a null completion here, answer() finds the entry but runs nothing; the test ends
        // the upload through uploaded or uploadFailed.
        calls.append({QStringLiteral("uploadAvatar"), {fileName}, nullptr});
        // Runs inside the call, so the screen is already in its processing state when
        // uploadAvatar() returns.
        if (processing) processing();
        uploadFailed = std::move(failed);
        uploaded = std::move(done);
    }
    void setAvatar(const QString& fileUrl, qint64 version, Done done) override {
        calls.append({QStringLiteral("setAvatar"), {fileUrl, QString::number(version)}, std::move(done)});
    }
};

class AccountTest : public ProfileTest {
protected:
    AccountTest() {
        account_->record.userUid = 1001;
        account_->record.nickname = QStringLiteral("Alice");
        account_->record.chatid = QStringLiteral("alice01");
        account_->record.userSex = 1;
    }
    // Runs before the base destructor. A stored completion that holds the service would otherwise
    // keep its count above zero, and neither would be freed.
    ~AccountTest() override { account_->dropCompletions(); }
    // The screen pushed over a root screen (made once), as the settings or the me tab open it.
    template <class Screen>
    Screen* push(Screen* screen) {
        // The root counts in depth(): the first push gives 2, and a screen that closes itself
        // brings it back to 1.
        if (!stack_.nav) stack_.show(new BaseViewController());
        stack_.nav->pushViewController(screen, false);
        return screen;
    }
    // Needs an earlier push(), as does depth(): until then there is no navigation controller to
    // ask.
    BaseViewController* top() const { return stack_.nav->topViewController(); }
    int depth() const { return stack_.nav->depth(); }

    std::shared_ptr<FakeAccountService> account_ = std::make_shared<FakeAccountService>();
};

}  // namespace profiletest
