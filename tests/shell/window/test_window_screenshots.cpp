// The real application window after a sign-in to the local server, as a person sees it, in Chinese
// and in English: every subsystem installed as main() installs them, the web engine prepared before
// the application. demo1 has three conversations (demo2 with a picture avatar, Carol without one,
// the demo group, muted) put in through the server. The messages, me and discover tabs and a
// discover web page are written to <build folder>/screenshots/window-<screen>-<language>.png.
// Its own program, because the engine must be prepared before the application object.
#include "shell/ShellFixture.h"

#include "app/Subsystems.h"
#include "foundation/MLXLanguageManager.h"
#include "media/WebEngineWebPage.h"
#include "server/HttpService.h"
#include "server/QX_HttpRestHelper.h"
#include "server/ToastWindow.h"
#include "shell/app/AppWindow.h"
#include "shell/navigation/NavigationController.h"
#include "shell/tabs/DataWebViewController.h"
#include "shell/tabs/FindingsViewController.h"
#include "shell/tabs/MainTabsViewController.h"
#include "shell/tabs/MessageViewController.h"
#include "shell/tabs/WebPage.h"
#include "storage/ChatKinds.h"
#include "support/PageServer.h"
#include "support/QmlHarness.h"
#include "ui/UiModule.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QHostAddress>
#include <QHttpMultiPart>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPainter>
#include <QPainterPath>
#include <QQuickItem>
#include <QTcpServer>
#include <QTcpSocket>
#include <gtest/gtest.h>
#include <unistd.h>

namespace {

// The REST helper requires a toast window. These empty overrides let the other users' requests run
// without showing anything.
struct QuietToasts : ToastWindow {
    void removeToast() override {}
    void showToastWarn(const QString&) override {}
    void showToastError(const QString&) override {}
};

// Another user of the server with a REST client of its own.
struct RestUser {
    std::shared_ptr<IPServer> ip = std::make_shared<IPServer>();
    IMLoginUserPtr user = std::make_shared<IMLoginUser>();
    // The manager asks for the user through a lambda that holds `this`, so a RestUser must stay
    // where it was created. The helpers below therefore pass it around in a unique_ptr.
    HttpServiceManager manager{[this] { return user; }};
    QuietToasts toasts;
    // The helper gets plain pointers to the toasts and the manager. It is declared after them and
    // so is destroyed before them.
    std::unique_ptr<QX_HttpRestHelper> helper;
    QString uid;
    QString token;
};

// One web page, in the language of its path (/news/en, /news/zh).
QByteArray newsPage(bool english) {
    const QString title = english ? QStringLiteral("Community news") : QStringLiteral("社区动态");
    const QString heading = english ? QStringLiteral("Weekend market opens on Saturday")
                                    : QStringLiteral("周末集市本周六开市");
    const QString text = english ? QStringLiteral("Fresh fruit, handmade crafts and live music in the park, from 9 am.")
                                 : QStringLiteral("公园里有新鲜水果、手工艺品和现场音乐，上午九点开始。");
    const QString second = english ? QStringLiteral("Library hours extended") : QStringLiteral("图书馆延长开放时间");
    const QString secondText = english ? QStringLiteral("Open until 10 pm on weekdays from next month.")
                                       : QStringLiteral("下个月起工作日开放到晚上十点。");
    // %1 is used twice, for the tab title and the header. One arg() call with the five texts
    // replaces the markers in a single pass, so a percent sign inside a text would not be taken
    // for a marker.
    return QStringLiteral(
               "<html><head><meta charset='utf-8'><meta name='viewport' content='width=device-width'>"
               "<title>%1</title><style>"
               "body{margin:0;font-family:sans-serif;background:#f5f7fa;color:#333}"
               "header{background:linear-gradient(135deg,#076fff,#47a0ff);color:#fff;padding:56px 20px 24px}"
               "h1{margin:0;font-size:24px}article{background:#fff;margin:12px;border-radius:8px;padding:16px}"
               "h2{margin:0 0 8px;font-size:17px;color:#001227}p{margin:0;font-size:14px;line-height:1.5}"
               ".pic{height:120px;border-radius:6px;margin-bottom:12px;"
               "background:linear-gradient(120deg,#ffd27a,#ff8a65)}"
               "</style></head><body><header><h1>%1</h1></header>"
               "<article><div class='pic'></div><h2>%2</h2><p>%3</p></article>"
               "<article><h2>%4</h2><p>%5</p></article></body></html>")
        .arg(title, heading, text, second, secondText)
        .toUtf8();
}

// The news page on the loopback address.
struct NewsServer : testsupport::PageServer {
    // A path containing "/en" gets the English page and any other path the Chinese one, so the
    // server needs no state.
    NewsServer() : PageServer([](const QByteArray& path) { return ok(newsPage(path.contains("/en"))); }) {}
    QString url(const QString& language) const { return PageServer::url(QStringLiteral("/news/") + language).toString(); }
};

// A picture for demo2's avatar: a head and shoulders on a warm background.
QByteArray avatarPicture() {
    QImage image(240, 240, QImage::Format_ARGB32);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient background(0, 0, 240, 240);
    background.setColorAt(0, QColor(0xFF, 0xB3, 0x47));
    background.setColorAt(1, QColor(0xF0, 0x6D, 0x4F));
    // A new QImage has undefined content. The gradient covers the whole area before anything else
    // is drawn.
    p.fillRect(image.rect(), background);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x3B, 0x2A, 0x22));
    // The hair is painted first and the face over it. The face is smaller and its centre 10 lower,
    // so a rim of hair stays visible, mostly at the top.
    p.drawEllipse(QPointF(120, 98), 56, 60);  // hair
    p.setBrush(QColor(0xFC, 0xE0, 0xC8));
    p.drawEllipse(QPointF(120, 108), 44, 50);  // face
    p.setBrush(QColor(0x2E, 0x5B, 0xD8));
    QPainterPath shoulders;
    // The shape runs to y = 280, beyond the 240 high picture, so its lower rounded corners are cut
    // off and only the shoulders show.
    shoulders.addRoundedRect(QRectF(44, 170, 152, 110), 60, 60);
    p.drawPath(shoulders);
    p.setBrush(QColor(0x3B, 0x2A, 0x22));
    p.drawEllipse(QPointF(104, 104), 5, 6);
    p.drawEllipse(QPointF(136, 104), 5, 6);
    p.setPen(QPen(QColor(0xC0, 0x5A, 0x4A), 4, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    // Qt counts arc angles in sixteenths of a degree, anticlockwise from three o'clock. From 200
    // over 140 degrees is the lower part of the ellipse, which makes a smile.
    p.drawArc(QRectF(104, 112, 32, 24), 200 * 16, 140 * 16);
    // Painting is ended before the image is saved, so the picture is complete when it is encoded.
    p.end();
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return png;
}

// One run of the test. `chinese` selects the texts that the test sends and expects, while `code`
// goes to the application and `file` only names the pictures.
struct Language {
    const char* code;   // the user language set in the application
    const char* file;   // the screenshot's suffix
    bool chinese;
};

// GoogleTest finds this function by the parameter's namespace and uses it to print a parameter.
// Without it the struct would be printed as raw bytes.
void PrintTo(const Language& language, std::ostream* out) { *out << language.file; }

class WindowScreenshots : public shelltest::ShellTest, public ::testing::WithParamInterface<Language> {
protected:
    // The user language outlives the test object, so it is reset for the next parameter to start
    // from the system's language.
    void TearDown() override { MLXLanguageManager::resetSystemLanguage(); }

    // Starts the server with the demo users and an app config naming the discover web page.
    void startServerWithPage(const QString& pageTitle, const QString& pageUrl) {
        // The server object is made first because its data folder is needed for the config file,
        // and it is started only after that file has been written and closed.
        server = std::make_unique<testsupport::DevServer>(testsupport::DevServer::Options{
            .seedDemo = true, .smsCode = {}, .writeClientConfig = true, .testEndpoints = true, .extraArgs = {}});
        const QJsonArray pages{QJsonObject{{"title", pageTitle}, {"url", pageUrl}}};
        QFile config(QDir(server->dataDir()).filePath(QStringLiteral("app_config.json")));
        ASSERT_TRUE(config.open(QIODevice::WriteOnly));
        // The value of h5config is itself JSON text: the page list is serialised to a compact
        // string and stored as a string, not as a nested array.
        config.write(QJsonDocument(QJsonObject{{"h5config", QString::fromUtf8(QJsonDocument(pages).toJson(QJsonDocument::Compact))}})
                         .toJson());
        config.close();
        ASSERT_TRUE(server->start()) << server->errorText().toStdString();
        // The client configuration is read after the start, from the path the server gives, and
        // installed before any client code asks for it.
        const auto loaded = ClientConfig::load(server->clientConfigPath());
        ASSERT_TRUE(loaded.config.has_value()) << loaded.error.toStdString();
        ClientConfig::install(*loaded.config);
        ASSERT_TRUE(control.open(server->imAddress()));
    }

    std::unique_ptr<RestUser> restUser(const QString& account) {
        auto u = std::make_unique<RestUser>();
        // The address is set before the helper is built on it. The uid and token from the session
        // then go into the same user object that the manager's lambda returns, so later requests
        // are made as this user.
        u->ip->BASE_URL = server->httpBase();
        u->helper = std::make_unique<QX_HttpRestHelper>(&u->toasts, u->ip, &u->manager);
        const auto [uid, token] = session(account);
        u->uid = uid;
        u->token = token;
        u->user->userUid = uid.toLongLong();
        u->user->accessToken = token;
        return u;
    }

    std::unique_ptr<RestUser> registerUser(const QString& account, const QString& nickname) {
        auto other = std::make_unique<RestUser>();
        other->ip->BASE_URL = server->httpBase();
        other->helper = std::make_unique<QX_HttpRestHelper>(&other->toasts, other->ip, &other->manager);
        bool done = false;
        // The callback refers to a local variable, so the function waits for it before going on.
        // The client used for registering is then dropped, and restUser signs the new account in
        // with a fresh one.
        other->helper->QX_RegisterCheckToServer({{"mobile", account}, {"password", "pw-123456"}, {"nickname", nickname}},
                                                [&](IMLoginUserPtr) { done = true; });
        EXPECT_TRUE(testsupport::waitUntil([&] { return done; }));
        return restUser(account);
    }

    bool post(RestUser& as, const QString& path, const QVariantMap& body) {
        // The optional keeps "no answer yet" apart from "answered with a failure". The wait ends
        // on either answer, and a missing one is reported with the path and counts as false.
        std::optional<bool> ok;
        as.helper->post_interface(path, body, [&](bool success, const QVariant&) { ok = success; });
        EXPECT_TRUE(testsupport::waitUntil([&] { return ok.has_value(); })) << path.toStdString();
        return ok.value_or(false);
    }

    // Uploads the picture as the user's avatar, as the client's avatar upload does (with the
    // user's signed headers).
    bool uploadAvatar(const RestUser& who, const QByteArray& png) {
        const QString uid = who.uid;
        const ClientConfig config = ClientConfig::current();
        QNetworkAccessManager network;
        auto* form = new QHttpMultiPart(QHttpMultiPart::FormDataType);
        // Adds one plain text field to the form. The form takes over the parts appended to it.
        const auto field = [form](const QString& name, const QByteArray& value) {
            QHttpPart part;
            part.setHeader(QNetworkRequest::ContentDispositionHeader, QStringLiteral("form-data; name=\"%1\"").arg(name));
            part.setBody(value);
            form->append(part);
        };
        field(QStringLiteral("user_uid"), uid.toUtf8());
        field(QStringLiteral("file_name"), (uid + QStringLiteral(".png")).toUtf8());
        QHttpPart file;
        file.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("image/png"));
        file.setHeader(QNetworkRequest::ContentDispositionHeader,
                       QStringLiteral("form-data; name=\"file\"; filename=\"%1.png\"").arg(uid));
        file.setBody(png);
        form->append(file);
        const QUrl url(QStringLiteral("%1/api/files/saveUpload/%2/%3/%4/1")
                           .arg(server->httpBase(), config.uploadPathKey1, config.uploadPathKey2, uid));
        QNetworkRequest request(url);
        // The request is built without the REST helper, so the user's headers, stamped with the
        // current time, are added one by one.
        for (const auto& [name, value] : HttpService::buildHeaders(who.user.get(), IMLoginUser::currentTimeStr()))
            request.setRawHeader(name, value);
        QNetworkReply* reply = network.post(request, form);
        // The form is read while the request is being sent, so it has to live as long as the
        // reply. As the reply's child it is deleted together with it.
        form->setParent(reply);
        if (!testsupport::waitUntil([reply] { return reply->isFinished(); })) return false;
        // Both levels must agree: the transfer has to succeed, and the JSON body has to carry the
        // status 200, since a refusal can arrive inside a successful HTTP answer.
        const bool ok = reply->error() == QNetworkReply::NoError &&
                        QJsonDocument::fromJson(reply->readAll()).object().value("status").toInt() == 200;
        reply->deleteLater();
        return ok;
    }

    static QStringList texts(testsupport::QmlHarness& harness, const QString& objectName) {
        QStringList out;
        // Hidden items with the same object name, such as those of screens not in front, are left
        // out, so the list is what a person would read.
        for (QQuickItem* item : harness.findAll(objectName))
            if (item->isVisible()) out << item->property("text").toString();
        return out;
    }
    static void shoot(testsupport::QmlHarness& harness, const QString& screen, const Language& language) {
        QDir().mkpath(QStringLiteral(SCREENSHOT_DIR));
        // The screen and the language together name the file, so the two runs of the test do not
        // overwrite each other's pictures.
        const QString file = QStringLiteral(SCREENSHOT_DIR "/window-%1-%2.png").arg(screen, QLatin1String(language.file));
        EXPECT_TRUE(harness.grabToFile(file)) << file.toStdString();
    }
};

TEST_P(WindowScreenshots, MessagesMeDiscoverAndWebPage) {
    const Language language = GetParam();
    const bool zh = language.chinese;
    // The language is set before the application is launched and its views are loaded, so their
    // texts are made in it from the start.
    MLXLanguageManager::setUserLanguage(QString::fromLatin1(language.code));
    NewsServer pages;
    const QString pageTitle = zh ? QStringLiteral("社区动态") : QStringLiteral("Community news");
    startServerWithPage(pageTitle, pages.url(zh ? QStringLiteral("zh") : QStringLiteral("en")));
    // A failed ASSERT inside a helper leaves only that helper. This check ends the test as well,
    // before it goes on with a server that did not start.
    if (HasFatalFailure()) return;

    // demo2 gets a picture; Carol, a new user, becomes demo1's friend without one.
    auto demo1 = restUser(QStringLiteral("demo1"));
    auto demo2 = restUser(QStringLiteral("demo2"));
    ASSERT_TRUE(uploadAvatar(*demo2, avatarPicture()));
    auto carol = registerUser(QStringLiteral("carol"), zh ? QStringLiteral("李小红") : QStringLiteral("Carol Lee"));
    ASSERT_TRUE(post(*carol, QStringLiteral("api/friend/addFriend"), {{"friendUid", demo1->uid}, {"desc", "hi"}}));
    // Carol's request has to exist before demo1 can agree to it, and post() returns only after the
    // server has answered.
    ASSERT_TRUE(post(*demo1, QStringLiteral("api/friend/agreeAddFriend"), {{"friendUid", carol->uid}}));
    QString group;
    // Takes the last group the server lists for demo1; an empty list leaves the name empty and
    // stops the test below.
    for (const QJsonValue& v : control.control({{"groupsOf", demo1->uid}}).value("groups").toArray()) group = v.toString();
    ASSERT_FALSE(group.isEmpty());

    const auto [uid, token] = session(QStringLiteral("demo1"));
    // The signed-in user is stored before the launch, so the application starts on its main tabs
    // and not on the sign-in screen.
    archiveUser(uid, token, QStringLiteral("Demo One"));
    launch();
    ASSERT_TRUE(app->signedIn());
    MainTabsViewController* tabs = app->mainViewController();
    ASSERT_TRUE(tabs);
    auto* messages = qobject_cast<MessageViewController*>(tabs->tab(MainTabsViewController::kMessagesTab)->rootViewController());
    ASSERT_TRUE(messages);
    // The others write only after demo1's connection is up, so that their messages arrive over the
    // live link.
    ASSERT_TRUE(testsupport::waitUntil([&] { return messages->linkUp(); }, 20000));

    // The three conversations, the group's first so that the friends' are on top.
    const auto link = [&](RestUser& u) {
        // Opens a connection to the message server for one user and signs in on it. The caller
        // keeps the returned client alive for as long as it sends.
        auto peer = std::make_unique<RawImClient>();
        EXPECT_TRUE(peer->open(server->imAddress()));
        EXPECT_EQ(peer->signIn(u.uid, u.token), 200);
        return peer;
    };
    auto demo2Link = link(*demo2);
    auto carolLink = link(*carol);
    int sent = 0;
    const auto send = [&](RawImClient& from, const RestUser& u, const QString& text, bool toGroup) {
        // Each message is dated one minute after the one before: offsets 0, 60000 and 120000 ms.
        // Without the spacing the order of the rows would not be certain.
        const qint64 now = clock->nowMs() + sent * 60000;
        // `sent` goes up here, after the time was worked out from its old value. The counter also
        // keeps the fingerprints distinct.
        const QString fp = QStringLiteral("shot-%1-%2").arg(now).arg(++sent);
        if (toGroup)
            from.send({{"route", "2"}, {"type", ChatType::kGroup}, {"msgType", 5}, {"fid", u.uid}, {"gId", group},
                       {"txt", text}, {"fp", fp}, {"time", now}});
        else
            from.send({{"route", "2"}, {"type", ChatType::kSingle}, {"msgType", 5}, {"fid", u.uid}, {"tid", uid},
                       {"gId", u.uid}, {"txt", text}, {"fp", fp}, {"time", now}});
    };
    send(*demo2Link, *demo2, zh ? QStringLiteral("周五的会议改到下午三点") : QStringLiteral("Friday's meeting moves to 3 pm"), true);
    send(*carolLink, *carol, zh ? QStringLiteral("照片收到了，谢谢！") : QStringLiteral("Got the photos, thanks!"), false);
    send(*demo2Link, *demo2, zh ? QStringLiteral("今晚一起吃饭吗？") : QStringLiteral("Dinner tonight?"), false);
    // Waits until a row for each of the three conversations is shown, since the messages arrive on
    // their own time.
    ASSERT_TRUE(testsupport::waitUntil([&] { return messages->shownSessions().size() >= 3; }, 20000))
        << messages->shownSessions().size();

    // The group is muted, as its row's swipe action does.
    MessageDtoPtr groupRow;
    for (const MessageDtoPtr& d : messages->shownSessions())
        if (d->type == ChatType::kGroup) groupRow = d;
    ASSERT_TRUE(groupRow);
    messages->toggleMute(*groupRow);
    // Muting goes through the server or the store and takes effect later. The table is refreshed
    // only once the account's records contain the group, or the row could miss its mark.
    ASSERT_TRUE(testsupport::waitUntil([&] { return app->account()->muteGIdRecords().contains(groupRow->gId); }));
    messages->refreshTable();

    testsupport::QmlHarness harness;
    shell::setupEngine(harness.engine());
    shell::RootAppearance onScreen(*app);
    // The view is loaded after the conversations and the mute are in place, so it starts from the
    // finished state.
    ASSERT_TRUE(harness.load(testsupport::QmlHarness::moduleUrl(QStringLiteral("AppWindowView"), QStringLiteral("IMClient.Shell")),
                             {{QStringLiteral("app"), QVariant::fromValue(app.get())}}));
    harness.settle();

    // The messages tab: three rows, demo2's picture loaded, the group's mute mark.
    ASSERT_TRUE(testsupport::waitUntil([&] {
        harness.settle();
        return texts(harness, QStringLiteral("rowTitle")).size() >= 3;
    })) << texts(harness, QStringLiteral("rowTitle")).join(',').toStdString();
    int pictures = 0;
    EXPECT_TRUE(testsupport::waitUntil([&] {
        harness.settle();
        // The count starts again on each poll. Carried over, the same loaded picture would be
        // added repeatedly and reach 3 by itself.
        pictures = 0;
        for (QQuickItem* picture : harness.findAll(QStringLiteral("avatarPicture")))
            if (picture->isVisible() && picture->property("status").toInt() == 1) ++pictures;
        return pictures >= 3;
    }, 10000)) << pictures;
    int mutes = 0;
    // Each visible mark adds one, so the total of 1 means that the group's row alone is muted.
    for (QQuickItem* mute : harness.findAll(QStringLiteral("rowMuteIcon"))) mutes += mute->isVisible();
    EXPECT_EQ(mutes, 1);
    EXPECT_EQ(texts(harness, QStringLiteral("navigationTitle")),
              QStringList{zh ? QStringLiteral("消息") : QStringLiteral("Messages")});
    shoot(harness, QStringLiteral("messages"), language);

    // The me tab.
    ASSERT_TRUE(harness.click(QStringLiteral("tab3")));
    // Gives the rows time to be built before the picture is taken; the same wait is used for the
    // discover tab.
    testsupport::waitUntil([&] {
        harness.settle();
        return texts(harness, QStringLiteral("disclosureTitle")).size() >= 3;
    });
    shoot(harness, QStringLiteral("me"), language);

    // The discover tab, then its web page.
    ASSERT_TRUE(harness.click(QStringLiteral("tab2")));
    testsupport::waitUntil([&] {
        harness.settle();
        return texts(harness, QStringLiteral("disclosureTitle")).size() >= 3;
    });
    // The title comes from the h5config entry written before the server started, so this row
    // proves that the list made its way through the server to the client.
    EXPECT_TRUE(texts(harness, QStringLiteral("disclosureTitle")).contains(pageTitle));
    shoot(harness, QStringLiteral("discover"), language);

    auto* discover = qobject_cast<FindingsViewController*>(tabs->tab(2)->rootViewController());
    ASSERT_TRUE(discover);
    // Row 2 is the configured web page. Selecting it must put a web screen on top of the same
    // tab's stack.
    discover->selectRow(2);
    harness.settle();
    auto* web = qobject_cast<DataWebViewController*>(tabs->tab(2)->topViewController());
    ASSERT_TRUE(web);
    WebPage* page = web->webView();
    ASSERT_TRUE(page);
    // The test is skipped only if the title never came and the progress is still zero, which means
    // that the engine did nothing. A page that got part of the way goes on to the checks below.
    if (!testsupport::waitUntil([&] { return page->title() == pageTitle; }, 30000) && page->estimatedProgress() == 0)
        GTEST_SKIP() << "the web engine did not start";
    // The engine draws the page some frames after it has loaded: its blue header shows.
    EXPECT_TRUE(testsupport::waitUntil([&] {
        harness.settle();
        // The point lies 20 below the status bar, inside the page's header. Its gradient begins
        // with red 7 and blue 255, whereas a page still blank and white has red 255 and fails the
        // test for red.
        const QColor c = harness.grab().pixelColor(30, web->statusBarHeight() + 20);
        return c.blue() > 200 && c.red() < 120;
    }, 20000));
    shoot(harness, QStringLiteral("web"), language);
    EXPECT_EQ(harness.warnings(), QStringList());
}

// The suffixes are spelled out because GoogleTest allows no hyphen in a test name, which rules out
// using "zh-Hans" itself.
INSTANTIATE_TEST_SUITE_P(Languages, WindowScreenshots,
                         ::testing::Values(Language{"zh-Hans", "zh-Hans", true}, Language{"en", "en", false}),
                         [](const ::testing::TestParamInfo<Language>& info) { return info.param.chinese ? "Chinese" : "English"; });

}  // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    // Both defaults are set only where the variable is empty, so a run can still choose a real
    // display or a time server. They come before the application object, which reads the platform
    // when it is constructed.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    if (qEnvironmentVariableIsEmpty("IMCLIENT_NTP_SERVER")) qputenv("IMCLIENT_NTP_SERVER", "off");
    // The engine's sandbox refuses to run as root.
    if (::geteuid() == 0 && qEnvironmentVariableIsEmpty("QTWEBENGINE_DISABLE_SANDBOX"))
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    // The web engine has to be set up before the QGuiApplication exists. Fonts and subsystems
    // follow once it does, and the tests run while it is alive.
    media::initializeWebEngine();
    QGuiApplication app(argc, argv);
    ui::useDefaultFonts();
    installSubsystems();
    return RUN_ALL_TESTS();
}
