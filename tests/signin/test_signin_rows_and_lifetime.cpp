// The sign-in lists change row by row (a pick or a new answer never resets them), and answers
// that come after their screen has gone change nothing but the window's toasts.
#include "SignInFixture.h"

#include "signin/AreaViewController.h"
#include "signin/ChooseMeunAlertView.h"
#include "signin/SignUpController.h"
#include "support/FakeSignInService.h"
#include "support/Wait.h"

#include <QAbstractItemModel>

namespace signintest {
namespace {

// Drives the list models and controllers directly, with no QML. Service answers are played by
// hand: FakeSignInService keeps the completion callback of a request, and a test calls it when it
// likes, more than once or after the screen has been deleted. ModelSignals is attached after the
// first fill, so what it records comes from later changes alone. The lines helper names the
// default by its apiUrl: defaultName "a" becomes the same apiUrl as the line named "a".
NetWorkingConfigInfo lines(const QStringList& names, const QString& defaultName) {
    NetWorkingConfigInfo info;
    for (const QString& n : names) {
        ServerConfigInfo line;
        line.name = n;
        line.zhname = QStringLiteral("线路") + n;
        line.apiUrl = QStringLiteral("http://") + n;
        info.server << line;
    }
    info.defaultApiUrl = QStringLiteral("http://") + defaultName;
    return info;
}

AreaModel area(const char* country, const char* code) {
    AreaModel m;
    m.country = QString::fromUtf8(country);
    m.intervalCode = QString::fromUtf8(code);
    return m;
}

// What a model announced: resets, the first row of each insertion and removal, and the rows and
// roles of each data change.
struct ModelSignals {
    // The connections have receiver as their context, so they end with this struct and no lambda
    // runs on a dead one. The QObject member also makes the struct non-copyable, which the
    // captured this needs.
    explicit ModelSignals(QAbstractItemModel* model) {
        QObject::connect(model, &QAbstractItemModel::modelReset, &receiver, [this] { ++resets; });
        QObject::connect(model, &QAbstractItemModel::rowsInserted, &receiver,
                         [this](const QModelIndex&, int first, int) { inserted << first; });
        QObject::connect(model, &QAbstractItemModel::rowsRemoved, &receiver,
                         [this](const QModelIndex&, int first, int) { removed << first; });
        QObject::connect(model, &QAbstractItemModel::dataChanged, &receiver,
                         [this](const QModelIndex& top, const QModelIndex& bottom, const QList<int>& roles) {
                             // A range is spread into its rows: one signal for rows 0 to 2 would
                             // record 0, 1, 2 and fail a test that expects just 0 and 2.
                             for (int r = top.row(); r <= bottom.row(); ++r) changedRows << r;
                             changedRoles << roles;
                         });
    }
    void clear() {
        resets = 0;
        inserted.clear();
        removed.clear();
        changedRows.clear();
        changedRoles.clear();
    }
    QObject receiver;
    int resets = 0;
    QList<int> inserted, removed, changedRows;
    QList<QList<int>> changedRoles;
};

TEST_F(SignInTest, APickedLineChangesTheTwoMarkedRowsWithoutAReset) {
    ChooseMeunAlertView chooser(QStringLiteral("t"), QStringLiteral("s"), nullptr);
    chooser.setConfigInfo(lines({"a", "b", "c"}, QStringLiteral("a")));
    ModelSignals seen(&chooser);

    chooser.selectRow(2);
    EXPECT_EQ(seen.resets, 0);
    // Sorted on a copy, because the order in which the old and the new mark are announced is left
    // open.
    QList<int> rows = seen.changedRows;
    std::sort(rows.begin(), rows.end());
    EXPECT_EQ(rows, (QList<int>{0, 2}));
    // Exact match on the role list: an empty list, which in Qt means that every role may have
    // changed, fails too.
    for (const QList<int>& roles : seen.changedRoles) EXPECT_EQ(roles, QList<int>{ChooseMeunAlertView::SelectedRole});
    EXPECT_FALSE(chooser.data(chooser.index(0), ChooseMeunAlertView::SelectedRole).toBool());
    EXPECT_TRUE(chooser.data(chooser.index(2), ChooseMeunAlertView::SelectedRole).toBool());

    seen.clear();
    chooser.selectRow(2);  // already marked
    EXPECT_TRUE(seen.changedRows.isEmpty());

    // A list with one more line inserts that row only.
    chooser.setConfigInfo(lines({"a", "b", "c", "d"}, QStringLiteral("c")));
    EXPECT_EQ(seen.resets, 0);
    EXPECT_EQ(seen.inserted, QList<int>{3});
    // The new default "c" is row 2, which is already marked, so sending the list again changes no
    // existing row.
    EXPECT_TRUE(seen.changedRows.isEmpty());
    EXPECT_EQ(chooser.rowCount(), 4);
    // 45 a row plus a fixed 140: four rows give 320.
    EXPECT_EQ(chooser.panelHeight(), 45 * 4 + 140);
}

TEST_F(SignInTest, ANewCallingCodeAnswerInsertsAndRemovesRowsWithoutAReset) {
    auto service = std::make_shared<testsupport::FakeSignInService>();
    AreaViewController picker(service);
    EXPECT_EQ(service->log->calls, (QList<QVariantMap>{{{"op", "callingCodes"}, {"country", ""}}}));
    service->callingCodesDone({area("中国", "+86"), area("Indonesia", "+62")});
    AreaListModel* model = picker.datas();
    ModelSignals seen(model);

    picker.textFieldDidChangeSelection(QStringLiteral("i"));
    service->callingCodesDone({area("中国", "+86"), area("India", "+91"), area("Indonesia", "+62")});
    EXPECT_EQ(seen.resets, 0);
    // 中国 stays at row 0 although "i" was typed: the picker shows the answer as given, and India
    // lands at row 1.
    EXPECT_EQ(seen.inserted, QList<int>{1});
    EXPECT_EQ(model->data(model->index(1), AreaListModel::TitleRole), QStringLiteral("India+91"));

    service->callingCodesDone({area("India", "+91"), area("Indonesia", "+62")});
    EXPECT_EQ(seen.resets, 0);
    EXPECT_EQ(seen.removed, QList<int>{0});
    EXPECT_EQ(model->rowCount(), 2);
}

TEST_F(SignInTest, AnswersAfterTheScreenHasGoneOnlyShowTheirToast) {
    auto service = std::make_shared<testsupport::FakeSignInService>();
    auto* picker = new AreaViewController(service);
    auto answer = service->callingCodesDone;
    delete picker;
    answer({area("中国", "+86")});  // nothing left to fill

    int registered = 0;
    auto* signUp = new SignUpController(service, [&](const QString&, const QString&, const QString&) { ++registered; });
    signUp->setUserName(QStringLiteral("abc"));
    signUp->setPassword(QStringLiteral("p"));
    signUp->setNickname(QStringLiteral("n"));
    signUp->doRegister();
    // The exact list shows that the registration got as far as the service and that
    // SignUpController asked for no calling codes itself; it also makes calls.last() below the
    // registration.
    ASSERT_EQ(service->log->ops(), (QStringList{"callingCodes", "registerUser"}));
    const QVariantMap sent = service->log->calls.last();
    EXPECT_EQ(sent.value("mobile"), QStringLiteral("abc"));
    // Not set by this test: a default code, sent without the plus sign that the calling-code
    // entries carry.
    EXPECT_EQ(sent.value("areaCode"), QStringLiteral("86"));
    EXPECT_EQ(sent.value("nickname"), QStringLiteral("n"));
    auto done = service->registerUserDone;
    delete signUp;
    done();
    // The service reports success, yet the callback isn't run, since the screen that would call it
    // is gone.
    EXPECT_EQ(registered, 0);
    EXPECT_EQ(toast().texts().last(), QStringLiteral("注册成功"));
}

}  // namespace
}  // namespace signintest
