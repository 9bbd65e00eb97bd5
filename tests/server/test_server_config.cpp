/*
 * Checks how the client gets its server addresses and settings: IPServer applies app-config
 * replies and server lines, NetWorkingConfigInfo reads, archives and chooses among lines, and
 * UpdateNotice is built from the same app-config reply. The first half feeds these types directly
 * with variants and files. The second half runs ServerConfigFlow against the local server, with
 * JSON files written into the server's data directory to shape the replies and hooks that record
 * what the flow asks for. The archive, the installed ClientConfig and the server's files outlast
 * single calls, so the fixtures set them up and clean them for each test.
 */
#include "ServerTestEnv.h"
#include "foundation/UserDefaults.h"
#include "server/AppConfig.h"
#include "server/IPServer.h"
#include "server/ServerConfigFlow.h"
#include "server/ServerConfigInfo.h"
#include "server/UpdateNotice.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <gtest/gtest.h>

namespace {

using testsupport::waitUntil;

ServerConfigInfo line(const QString& api, const QString& name = QString()) {
    ServerConfigInfo l;
    l.name = name.isEmpty() ? api : name;
    l.apiUrl = api;
    l.uploadUrl = api + "/up";
    l.imAddr = "ws://im.test:1";
    l.imPort = "1";
    return l;
}

// An empty defaultApi means that the list names no line of its own, which leaves the choice to the
// archive or to chance.
NetWorkingConfigInfo list(qint64 version, QList<ServerConfigInfo> lines, const QString& defaultApi = QString()) {
    NetWorkingConfigInfo l;
    l.name = "list";
    l.version = version;
    l.server = std::move(lines);
    l.defaultApiUrl = defaultApi;
    return l;
}

class ServerConfigTest : public ::testing::Test {
protected:
    void SetUp() override {
        ClientConfig c;
        c.signingKey = QStringLiteral("a").repeated(32);
        c.cipherIv = "12345678";
        // The avatar base to expect when neither a reply nor the stored settings give one.
        c.avatarBaseUrl = "https://built.in/avatar/";
        ClientConfig::install(c);
    }
    // The tests count on starting without an archived list or stored settings; NothingConfigured,
    // for one, expects the built-in avatar base at first.
    testsupport::ScopedDataDir dataDir_;
};

// ---- app-config application ----

TEST_F(ServerConfigTest, FullReplySetsEveryField) {
    IPServer ip;
    // Mixes numbers and texts on purpose: the text "1" and the number 1 both switch a flag on, "2"
    // does so as well because it is not 0, and the numbers for ob and versionStatus are kept as
    // text.
    ip.configureDefaultInfo(QVariantMap{{"payAddress", "https://pay.test"}, {"inviteSwitch", "1"}, {"payJump", 1},
                                        {"aliyunoss", "https://oss.test/avatar/"}, {"redPackBlessing", "大吉"},
                                        {"ob", 1}, {"useMobileRegister", "2"}, {"explore", "https://e.test"},
                                        {"discovery", "https://d.test"}, {"h5config", "[]"}, {"iosAtt2", "https://b.test"},
                                        {"iosAtt3", "https://c.test"}, {"versionStatus", 2}});
    EXPECT_EQ(ip.payAddress, "https://pay.test");
    EXPECT_TRUE(ip.inviteSwitch);
    EXPECT_TRUE(ip.payJump);
    EXPECT_EQ(ip.ALIYUNOSS, "https://oss.test/avatar/");
    EXPECT_EQ(ip.redText, "大吉");
    EXPECT_EQ(ip.ob, "1");
    EXPECT_TRUE(ip.useMobileRegister);
    EXPECT_EQ(ip.explore, "https://e.test");
    EXPECT_EQ(ip.discovery, "https://d.test");
    EXPECT_EQ(ip.h5config, "[]");
    EXPECT_EQ(ip.versionStatus, "2");
    // These three values are also stored in the user defaults, where the avatar base is found
    // again when nothing is configured.
    EXPECT_EQ(UserDefaults::stringValue("K_aliyunoss"), "https://oss.test/avatar/");
    EXPECT_EQ(UserDefaults::stringValue("iosAtt2"), "https://b.test");
    EXPECT_EQ(UserDefaults::stringValue("iosAtt3"), "https://c.test");
}

TEST_F(ServerConfigTest, MissingValuesReadAsEmptyAndKeepTheAvatarBase) {
    IPServer ip;
    // Old values are set first, to tell a field that the reply resets from one that it leaves
    // alone. The avatar base is the exception to the reset: without "aliyunoss" it stays and is
    // stored again.
    ip.ALIYUNOSS = "https://previous/avatar/";
    ip.explore = "old";
    ip.inviteSwitch = true;
    UserDefaults::setValue("iosAtt2", "stale");
    ip.configureDefaultInfo(QVariantMap{{"apiUrl", "x"}, {"ob", QVariant::fromValue(nullptr)}});
    EXPECT_EQ(ip.explore, "");
    EXPECT_EQ(ip.ob, "");
    EXPECT_FALSE(ip.inviteSwitch);
    EXPECT_EQ(ip.ALIYUNOSS, "https://previous/avatar/");
    EXPECT_EQ(UserDefaults::stringValue("K_aliyunoss"), "https://previous/avatar/");
    // A missing value removes the stored key; it does not leave the old text or store an empty
    // one.
    EXPECT_FALSE(UserDefaults::contains("iosAtt2"));
    EXPECT_EQ(ip.redText, "旗开得胜，盈利多多");
    // A null in the reply must become an empty text and not the word "null".
    for (const QString& v : {ip.payAddress, ip.ob, ip.explore, ip.discovery, ip.h5config, ip.iosTitle})
        EXPECT_FALSE(v.contains("null"));
}

TEST_F(ServerConfigTest, BlessingFallback) {
    // The fallback applies to a missing or empty text and to one that contains "(null)" anywhere,
    // so a real greeting with that ending is replaced too.
    const std::vector<std::pair<QVariant, QString>> cases{
        {QVariant(), "旗开得胜，盈利多多"},
        {QStringLiteral("(null)"), "旗开得胜，盈利多多"},
        {QStringLiteral("祝福(null)"), "旗开得胜，盈利多多"},
        {QStringLiteral(""), "旗开得胜，盈利多多"},
        {QStringLiteral("好运"), "好运"},
    };
    for (const auto& [value, expected] : cases) {
        IPServer ip;
        QVariantMap reply{{"apiUrl", "x"}};
        if (value.isValid()) reply.insert("redPackBlessing", value);
        ip.configureDefaultInfo(reply);
        EXPECT_EQ(ip.redText, expected) << value.toString().toStdString();
    }
}

// Texts count as well as numbers: "1" and "true" are on, "0" and "no" are off. The invalid variant
// is put into the map under its key here and must read as off.
TEST_F(ServerConfigTest, FlagsFromNumbersAndTexts) {
    const std::vector<std::pair<QVariant, bool>> cases{
        {1, true}, {0, false}, {QStringLiteral("1"), true}, {QStringLiteral("0"), false},
        {QStringLiteral("true"), true}, {QStringLiteral("no"), false}, {true, true}, {QVariant(), false},
    };
    for (const auto& [value, expected] : cases) {
        IPServer ip;
        ip.configureDefaultInfo(QVariantMap{{"inviteSwitch", value}, {"payJump", value}});
        EXPECT_EQ(ip.inviteSwitch, expected) << value.toString().toStdString();
        EXPECT_EQ(ip.payJump, expected) << value.toString().toStdString();
    }
}

TEST_F(ServerConfigTest, NothingConfigured) {
    IPServer ip;
    ip.BASE_URL = "a";
    ip.BASE_URL_UPLOAD = "b";
    ip.IM_SERVER_IP = "c";
    ip.explore = "kept";
    // No reply at all is not the same as a reply with missing values: the addresses are cleared
    // and the port gets its default, but explore keeps its value.
    ip.configureDefaultInfo(std::nullopt);
    EXPECT_EQ(ip.BASE_URL, "");
    EXPECT_EQ(ip.BASE_URL_UPLOAD, "");
    EXPECT_EQ(ip.IM_SERVER_IP, "");
    EXPECT_EQ(ip.IM_SERVER_PORT, "9903");
    EXPECT_EQ(ip.ALIYUNOSS, "https://built.in/avatar/");
    EXPECT_EQ(ip.explore, "kept");
    // A stored avatar base goes before the built-in one, which was used above while nothing was
    // stored.
    UserDefaults::setValue("K_aliyunoss", "https://stored/avatar/");
    ip.configureDefaultInfo(std::nullopt);
    EXPECT_EQ(ip.ALIYUNOSS, "https://stored/avatar/");
}

TEST_F(ServerConfigTest, ApplyingALine) {
    IPServer ip;
    ip.applyServerLine(line("https://api.test"));
    EXPECT_EQ(ip.BASE_URL, "https://api.test");
    EXPECT_EQ(ip.BASE_URL_UPLOAD, "https://api.test/up");
    EXPECT_EQ(ip.IM_SERVER_IP, "ws://im.test:1");
    EXPECT_EQ(ip.IM_SERVER_PORT, "1");
    EXPECT_EQ(ip.ALIYUNOSS, "https://built.in/avatar/");
    // Without a line all four address fields become empty, the port included; it does not go to
    // 9903 as it does when nothing is configured. The joined text is empty just when each part is.
    ip.applyServerLine(std::nullopt);
    EXPECT_EQ(ip.BASE_URL + ip.BASE_URL_UPLOAD + ip.IM_SERVER_IP + ip.IM_SERVER_PORT, "");
}

TEST_F(ServerConfigTest, VersionText) {
    AppConfig::setVersions("1.4.0", "140");
    IPServer ip;
    EXPECT_EQ(ip.appVersion(), "v1.4.0(140)");
    AppConfig::setVersions("9", "9");
    EXPECT_EQ(ip.appVersion(), "v1.4.0(140)");  // computed once
    // The versions are not part of the IPServer object, so they are emptied again for the tests
    // that follow.
    AppConfig::setVersions({}, {});
}

// ---- update notice ----

TEST(UpdateNoticeTable, ButtonsByStatus) {
    // Confirm needs an address to open, so it depends on iosAddress not being empty. Cancel is
    // left out for status 1 alone, which makes that update compulsory. Status 0 or none gives no
    // notice.
    struct Case {
        QVariantMap reply;
        bool shown;
        bool confirm;
        bool cancel;
    };
    const std::vector<Case> cases{
        {{}, false, false, false},
        {{{"versionStatus", 0}}, false, false, false},
        {{{"versionStatus", "0"}}, false, false, false},
        {{{"versionStatus", 1}, {"iosAddress", "https://x"}}, true, true, false},
        {{{"versionStatus", 2}, {"iosAddress", "https://x"}}, true, true, true},
        {{{"versionStatus", "2"}, {"iosAddress", ""}}, true, false, true},
        {{{"versionStatus", 7}}, true, false, true},  // unknown: can always be closed
        {{{"versionStatus", -1}, {"iosAddress", "https://x"}}, true, true, true},
    };
    for (const Case& c : cases) {
        const auto n = UpdateNotice::fromAppConfig(c.reply);
        const std::string label = QJsonDocument::fromVariant(c.reply).toJson(QJsonDocument::Compact).toStdString();
        ASSERT_EQ(n.has_value(), c.shown) << label;
        if (!n) continue;
        EXPECT_EQ(n->offersConfirm, c.confirm) << label;
        EXPECT_EQ(n->offersCancel, c.cancel) << label;
        // Guards the rule behind the table: a notice without any button could not be closed.
        EXPECT_TRUE(n->offersConfirm || n->offersCancel) << label;
    }
}

TEST(UpdateNoticeTable, MessageLinesAndMissingTexts) {
    // The mark "#@" separates lines and becomes a line break, and blanks and tabs at both ends are
    // cut. Texts missing from the reply are empty.
    const auto n = UpdateNotice::fromAppConfig({{"versionStatus", 2}, {"iosUpdateContent", " \t一、修复#@二、优化 \t"}});
    ASSERT_TRUE(n);
    EXPECT_EQ(n->message, "一、修复\n二、优化");
    EXPECT_EQ(n->title, "");
    EXPECT_EQ(n->address, "");
}

// ---- server list ----

TEST_F(ServerConfigTest, ListArchiveRoundTrip) {
    NetWorkingConfigInfo l = list(12, {line("https://a"), line("https://b")}, "https://b");
    l.server[0].zhname = "线路一";
    ASSERT_TRUE(l.archive());
    const auto back = NetWorkingConfigInfo::unarchive();
    ASSERT_TRUE(back);
    // Compares the lists through their JSON form, which covers the nested lines in one check.
    EXPECT_EQ(back->toJson(), l.toJson());
    // The archive is JSON with the list's keys.
    QFile f(NetWorkingConfigInfo::archivePath());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QVariantMap m = QJsonDocument::fromJson(f.readAll()).toVariant().toMap();
    // The map's keys come back sorted, so the expected names are in alphabetical order and not in
    // that of the fields.
    EXPECT_EQ(m.keys(), (QStringList{"defaultApiUrl", "name", "server", "version"}));
    EXPECT_EQ(m.value("server").toList().first().toMap().value("zhname"), "线路一");
}

TEST_F(ServerConfigTest, DamagedArchiveCountsAsNone) {
    // Three ways to be unusable: broken JSON, valid JSON that is not an object, and an empty file.
    // Opening with WriteOnly truncates, so each content replaces the one before.
    for (const QByteArray& content : {QByteArray("{not json"), QByteArray("[1,2]"), QByteArray()}) {
        QFile f(NetWorkingConfigInfo::archivePath());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(content);
        f.close();
        EXPECT_FALSE(NetWorkingConfigInfo::unarchive()) << content.constData();
    }
}

TEST_F(ServerConfigTest, VersionAsNumberOrText) {
    const auto a = NetWorkingConfigInfo::fromJson(QVariantMap{{"version", "42"}, {"server", QVariantList{}}});
    // The list is accepted without a "server" key. A JSON array in place of the object, checked
    // last, gives no list.
    const auto b = NetWorkingConfigInfo::fromJson(QVariantMap{{"version", 42}});
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a->version, 42);
    EXPECT_EQ(b->version, 42);
    EXPECT_FALSE(NetWorkingConfigInfo::fromJson(QVariantList{}));
}

TEST_F(ServerConfigTest, DefaultLineChoice) {
    // The archive names the second line. The list under test falls back to that choice when it has
    // none of its own.
    list(1, {line("https://a"), line("https://b")}, "https://b").archive();
    NetWorkingConfigInfo::setRandomSource([] { return 5u; });
    struct Case {
        const char* name;
        NetWorkingConfigInfo l;
        QString expected;     // apiUrl of the line, empty for none
        QString defaultAfter;
    };
    // The list's own choice comes first, then the archived one, then a random line. A random pick
    // is written back as the list's default, while a list without lines gives none and keeps its
    // default. An empty last field means that the default is not checked.
    const std::vector<Case> cases{
        {"own choice", list(2, {line("https://a"), line("https://b")}, "https://a"), "https://a", "https://a"},
        {"archived choice", list(2, {line("https://a"), line("https://b")}), "https://b", ""},
        {"choice gone: random pick", list(2, {line("https://c"), line("https://d")}, "https://x"), "https://d",
         "https://d"},
        {"no lines", list(2, {}, "https://x"), "", "https://x"},
    };
    // Taken by value because the choice can change the list it is made on.
    for (Case c : cases) {
        const auto got = c.l.getDefaultServerInfo();
        EXPECT_EQ(got ? got->apiUrl : QString(), c.expected) << c.name;
        if (!c.defaultAfter.isEmpty()) {
            EXPECT_EQ(c.l.defaultApiUrl, c.defaultAfter) << c.name;
        }
    }
    // The random source is shared by all lists, so the normal one is put back.
    NetWorkingConfigInfo::setRandomSource(nullptr);
}

TEST(ServerLineNames, ByLanguage) {
    ServerConfigInfo l;
    l.name = "n";
    l.zhname = "zh";
    l.enname = "en";
    l.idname = "id";
    l.viname = "vi";
    // The part after the dash does not matter: "en-US" uses the English name and "zh-Hans" the
    // Chinese one. A language without a name of its own, or no language, gives the plain name.
    const std::vector<std::pair<QString, QString>> cases{
        {"id", "id"}, {"en-US", "en"}, {"vi", "vi"}, {"zh-Hans", "zh"}, {"fr", "n"}, {"", "n"}};
    for (const auto& [code, name] : cases) EXPECT_EQ(l.displayName(code), name) << code.toStdString();
}

// ---- against the local server ----

class ServerConfigFlowTest : public ::testing::Test {
protected:
    void SetUp() override {
        config_ = servertest::installServerConfig();
        ip_ = std::make_shared<IPServer>();
        manager_ = std::make_unique<HttpServiceManager>([this] { return user_; });
        helper_ = std::make_unique<QX_HttpRestHelper>(&toasts_, ip_, manager_.get());
        // The hooks only record, so a test can count the calls and look at their values without a
        // real login or window. They are filled in before the flow is built, since it gets them at
        // construction.
        ServerConfigFlow::Hooks hooks;
        hooks.changeIMSeverReLogin = [this] { ++relogins_; };
        hooks.setKeepAliveInterval = [this](qint64 ms) { keepAlive_.append(ms); };
        hooks.showUpdateNotice = [this](const UpdateNotice& n) { notices_.append(n); };
        flow_ = std::make_unique<ServerConfigFlow>(ip_, helper_.get(), hooks);
    }
    // The local server would go on using these files in later tests, and several tests install a
    // changed configuration; both are undone here.
    void TearDown() override {
        QFile::remove(serverFile("app_config.json"));
        QFile::remove(serverFile("route.json"));
        ClientConfig::install(config_);
    }
    static QString serverFile(const QString& name) { return QDir(servertest::server().dataDir()).filePath(name); }
    // WriteOnly truncates the file, so a second call in one test replaces the reply and does not
    // add to it.
    static void writeServerFile(const QString& name, const QVariant& json) {
        QFile f(serverFile(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QJsonDocument::fromVariant(json).toJson());
    }
    // Waits for the asynchronous call and returns whether the reply was applied. The optional
    // stays empty until the callback runs, which tells "not finished" from "not applied"; both end
    // as false, but a timeout also records a failure.
    bool appConfig() {
        std::optional<bool> applied;
        flow_->appVersionUpdate([&applied](bool a) { applied = a; });
        EXPECT_TRUE(waitUntil([&applied] { return applied.has_value(); }));
        return applied.value_or(false);
    }
    // True means that the list from the route file replaced the archive and was applied, false
    // that everything was kept. It waits in the same way as appConfig().
    bool refreshRoute() {
        std::optional<bool> replaced;
        flow_->getConfigJson([&replaced](bool r) { replaced = r; });
        EXPECT_TRUE(waitUntil([&replaced] { return replaced.has_value(); }));
        return replaced.value_or(false);
    }
    QVariantMap serverList() {
        QFile f(ClientConfig::current().defaultServerList);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        return QJsonDocument::fromJson(f.readAll()).toVariant().toMap();
    }

    testsupport::ScopedDataDir dataDir_;
    ClientConfig config_;
    std::shared_ptr<IPServer> ip_;
    // Stays null in most of these tests, so their requests are made signed out.
    IMLoginUserPtr user_;
    std::unique_ptr<HttpServiceManager> manager_;
    servertest::RecordingToasts toasts_;
    std::unique_ptr<QX_HttpRestHelper> helper_;
    // Declared after the helper it was given and so destroyed before it.
    std::unique_ptr<ServerConfigFlow> flow_;
    int relogins_ = 0;
    QList<qint64> keepAlive_;
    QList<UpdateNotice> notices_;
};

TEST_F(ServerConfigFlowTest, AppConfigSetsTheConfiguration) {
    // The file gives four keys. The avatar base and useMobileRegister checked below are not among
    // them, so the server supplies them with its own values.
    writeServerFile("app_config.json", QVariantMap{{"keepalive", 30}, {"ob", "0"}, {"versionStatus", 1},
                                                   {"iosAddress", "https://update.test"}});
    ip_->BASE_URL = servertest::server().httpBase();
    EXPECT_TRUE(appConfig());
    EXPECT_EQ(keepAlive_, QList<qint64>{30000});
    EXPECT_EQ(ip_->ALIYUNOSS, servertest::server().httpBase() + "/avatar/");
    EXPECT_EQ(ip_->ob, "0");
    EXPECT_TRUE(ip_->useMobileRegister);
    ASSERT_EQ(notices_.size(), 1);
    EXPECT_EQ(notices_.first().versionStatus, 1);
    EXPECT_TRUE(toasts_.shown().isEmpty());
}

TEST_F(ServerConfigFlowTest, KeepAliveOnlyFromOneSecondUp) {
    ip_->BASE_URL = servertest::server().httpBase();
    for (const QVariant& v : {QVariant(0), QVariant(-5), QVariant("abc"), QVariant::fromValue(nullptr)}) {
        writeServerFile("app_config.json", QVariantMap{{"keepalive", v}});
        EXPECT_TRUE(appConfig());
    }
    writeServerFile("app_config.json", QVariantMap{{"keepalive", "45"}});
    EXPECT_TRUE(appConfig());
    // The list has collected the calls of all five replies, so one element shows that the first
    // four set no interval. The text "45" counts as 45 seconds.
    EXPECT_EQ(keepAlive_, QList<qint64>{45000});
}

TEST_F(ServerConfigFlowTest, ReplyWithoutApiUrlIsNotApplied) {
    testsupport::LogCapture log;
    // A null written for apiUrl overrides the value that the server would otherwise send. It makes
    // the flow refuse the whole reply, so ob and the keep-alive time stay untouched although both
    // are given.
    writeServerFile("app_config.json", QVariantMap{{"apiUrl", QVariant::fromValue(nullptr)}, {"keepalive", 30},
                                                   {"ob", "0"}, {"versionStatus", 2}});
    ip_->BASE_URL = servertest::server().httpBase();
    ip_->ob = "1";
    EXPECT_FALSE(appConfig());
    EXPECT_EQ(ip_->ob, "1");
    EXPECT_TRUE(keepAlive_.isEmpty());
    EXPECT_TRUE(log.contains("IP ----- 保存或覆盖 失败"));
    EXPECT_EQ(notices_.size(), 1);  // the notice is still shown
}

TEST_F(ServerConfigFlowTest, FailedAppConfigChangesNothingAndShowsNothing) {
    // No answer on this port: the flow reports "not applied", leaves the settings alone and stays
    // silent towards the user.
    ip_->BASE_URL = "http://127.0.0.1:1";
    ip_->ob = "1";
    EXPECT_FALSE(appConfig());
    EXPECT_EQ(ip_->ob, "1");
    EXPECT_TRUE(toasts_.shown().isEmpty());
}

TEST_F(ServerConfigFlowTest, RouteFileByVersion) {
    const QString base = servertest::server().httpBase();
    // No archive: the server's list (another version than 0) is archived and applied.
    EXPECT_TRUE(refreshRoute());
    const auto first = NetWorkingConfigInfo::unarchive();
    ASSERT_TRUE(first);
    EXPECT_EQ(first->defaultApiUrl, base);
    EXPECT_EQ(ip_->BASE_URL, base);
    EXPECT_EQ(ip_->IM_SERVER_IP, servertest::server().imAddress());
    // Applying a new list changes the IM server, so the login has to be made again. The counter
    // goes 1, 1, 2 through the three steps of this test.
    EXPECT_EQ(relogins_, 1);

    // The same version again, even with other lines: nothing changes.
    writeServerFile("route.json", QVariantMap{{"name", "x"}, {"version", first->version},
                                              {"server", QVariantList{line("http://127.0.0.1:2").fieldTable().toMap(line("http://127.0.0.1:2"))}}});
    EXPECT_FALSE(refreshRoute());
    EXPECT_EQ(NetWorkingConfigInfo::unarchive()->toJson(), first->toJson());
    EXPECT_EQ(ip_->BASE_URL, base);
    EXPECT_EQ(relogins_, 1);

    // A new version replaces the archive; its own default line wins.
    const ServerConfigInfo l2 = line(base + "/v2", "second");
    const ServerConfigInfo l3 = line(base + "/v3", "third");
    // The version is raised by one, which makes the list count as new. Its default names the third
    // line and not the first, so the address checked below shows that the choice was followed.
    writeServerFile("route.json", QVariantMap{{"name", "new"}, {"version", first->version + 1}, {"defaultApiUrl", l3.apiUrl},
                                              {"server", QVariantList{ServerConfigInfo::fieldTable().toMap(l2),
                                                                      ServerConfigInfo::fieldTable().toMap(l3)}}});
    EXPECT_TRUE(refreshRoute());
    const auto second = NetWorkingConfigInfo::unarchive();
    ASSERT_TRUE(second);
    EXPECT_EQ(second->version, first->version + 1);
    EXPECT_EQ(second->server.size(), 2);
    EXPECT_EQ(second->defaultApiUrl, l3.apiUrl);
    EXPECT_EQ(ip_->BASE_URL, l3.apiUrl);
    EXPECT_EQ(relogins_, 2);
}

TEST_F(ServerConfigFlowTest, RouteFilesThatChangeNothing) {
    const QString base = servertest::server().httpBase();
    // A known archive with version 5 and a matching address, against which any change would show.
    list(5, {line(base)}, base).archive();
    ip_->BASE_URL = base;
    struct Case {
        const char* name;
        std::optional<QVariant> route;  // nothing: the file is not JSON
    };
    // A list without lines is refused although version 6 is new, since taking it would leave no
    // server to connect to. The other two cannot be read as a list at all.
    const std::vector<Case> cases{
        {"a new version without lines", QVariantMap{{"version", 6}, {"server", QVariantList{}}}},
        {"not JSON", std::nullopt},
        {"an array", QVariantList{1}},
    };
    for (const Case& c : cases) {
        if (c.route) writeServerFile("route.json", *c.route);
        else {
            QFile f(serverFile("route.json"));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write("<html>");
        }
        EXPECT_FALSE(refreshRoute()) << c.name;
        EXPECT_EQ(NetWorkingConfigInfo::unarchive()->version, 5) << c.name;
        EXPECT_EQ(ip_->BASE_URL, base) << c.name;
    }
    EXPECT_EQ(relogins_, 0);
}

TEST_F(ServerConfigFlowTest, VersionZeroWithoutArchiveAppliesNothing) {
    // Without an archive the known version counts as 0, so a route file with version 0 is not
    // news, even though it has a usable line.
    writeServerFile("route.json", QVariantMap{{"version", 0}, {"server", QVariantList{ServerConfigInfo::fieldTable().toMap(line("http://x"))}}});
    EXPECT_FALSE(refreshRoute());
    EXPECT_FALSE(NetWorkingConfigInfo::unarchive());
    EXPECT_EQ(ip_->BASE_URL, "");
}

TEST_F(ServerConfigFlowTest, UnreachableRouteFileChangesNothing) {
    ClientConfig c = config_;
    // Just the route address is changed. A failed download must not leave an archive behind.
    c.routeFileUrl = "http://127.0.0.1:1/route.json";
    ClientConfig::install(c);
    EXPECT_FALSE(refreshRoute());
    EXPECT_FALSE(NetWorkingConfigInfo::unarchive());
}

TEST_F(ServerConfigFlowTest, StartUpFromTheConfiguredDefaultList) {
    flow_->initBase();
    const QString base = servertest::server().httpBase();
    // Checked without waiting: the default list is applied before initBase() returns, and only the
    // refresh and the app config arrive later.
    EXPECT_EQ(ip_->BASE_URL, base);
    const auto archived = NetWorkingConfigInfo::unarchive();
    ASSERT_TRUE(archived);
    EXPECT_EQ(archived->version, serverList().value("version").toLongLong());
    // The route file has the same version as the default list: the refresh keeps it.
    ASSERT_TRUE(waitUntil([this] { return !ip_->redText.isEmpty(); }));  // the app config arrived
    // One login from the start-up list; a second would mean that the refresh had applied the same
    // version again.
    EXPECT_EQ(relogins_, 1);
}

TEST_F(ServerConfigFlowTest, DamagedDefaultListCountsAsNone) {
    const QString path = QDir(dataDir_.path()).filePath("servers.json");
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // Cut off in the middle of the array, so the file exists and can be opened but cannot be
    // parsed.
    f.write("{\"server\": [");
    f.close();
    ClientConfig c = config_;
    c.defaultServerList = path;
    ClientConfig::install(c);
    EXPECT_FALSE(ServerConfigFlow::defaultServerList());
    EXPECT_FALSE(IPServer::readLocalFileWithName("no_such_resource"));
}

TEST_F(ServerConfigFlowTest, StartUpWithNothingConfigured) {
    ClientConfig c = config_;
    // With no default list, no archive and no reachable route file there is no line to apply. The
    // start then ends in the state of configureDefaultInfo without a reply: empty address, port
    // 9903 and no new login.
    c.defaultServerList.clear();
    c.routeFileUrl = "http://127.0.0.1:1/route.json";
    ClientConfig::install(c);
    flow_->initBase();
    EXPECT_EQ(ip_->BASE_URL, "");
    EXPECT_EQ(ip_->IM_SERVER_PORT, "9903");
    EXPECT_EQ(relogins_, 0);
}

TEST_F(ServerConfigFlowTest, RouteFileCarriesNoUserHeaders) {
    // A user is signed in here so that there are an id and a token that could go out with the
    // request. The route file may lie on another host, which must not receive them.
    user_ = std::make_shared<IMLoginUser>();
    user_->userUid = 4242;
    user_->accessToken = "secret-token-value";
    servertest::CapturingServer storage(R"({"version":0,"server":[]})");
    ClientConfig c = config_;
    c.routeFileUrl = storage.base() + "/route.json";
    ClientConfig::install(c);
    std::optional<QVariant> got;
    bool done = false;
    helper_->getCongfigJsonFileComplete([&](const std::optional<QVariant>& v) {
        got = v;
        done = true;
    });
    ASSERT_TRUE(waitUntil([&done] { return done; }));
    ASSERT_TRUE(got);
    // The request has to be there first; an empty text would pass the two checks below without
    // proving anything.
    EXPECT_FALSE(storage.request().isEmpty());
    EXPECT_FALSE(storage.request().contains("secret-token-value"));
    EXPECT_FALSE(storage.request().contains("4242"));
}

}  // namespace
