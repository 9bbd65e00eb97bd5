// Every QML file of the shared module loads offscreen without a warning; texts follow the
// language; the sample window is written as PNGs in Chinese and in English.
#include "UiTestSupport.h"
#include "support/QmlHarness.h"
#include "ui/Alerts.h"
#include "foundation/CustomFontSizeTool.h"
#include "ui/DemoScreen.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QQuickItem>
#include <functional>
#include <map>

namespace {

// Adds nothing to UiTest; it gives these tests their own suite name while they use the inherited
// window_, clock_ and dir_.
class QmlViewTest : public UiTest {};

TEST_F(QmlViewTest, EveryModuleFileLoadsWithoutWarnings) {
    // Two of the views below take an alert object as a property, so real alerts are built for them
    // instead of being shown through the toast overlay.
    auto* confirm = new ConfirmAlertView(QStringLiteral("标题"), QStringLiteral("内容"), QStringLiteral("确认"),
                                         QStringLiteral("取消"), window_.get());
    auto* system = new UIAlertController(QStringLiteral("标题"), QStringLiteral("内容"), window_.get());
    system->addAction(QStringLiteral("确定"), UIAlertController::Default);
    // The variant holds just the pointer, so the window has to outlive every harness that loads a
    // view with it.
    const QVariant window = QVariant::fromValue(window_.get());
    // Declared before the table and the loop because the table keeps its address. It must still
    // exist while the coach mark is loaded.
    QQuickItem target;  // what a coach mark points at
    target.setSize(QSizeF(200, 30));
    // The second entry leaves out the image, so the menu has to lay out a row without one and
    // still give no warning.
    const QVariantList entries = {QVariantMap{{QStringLiteral("title"), QStringLiteral("添加好友")}, {QStringLiteral("image"), QStringLiteral("tab_friend")}},
                                  QVariantMap{{QStringLiteral("title"), QStringLiteral("扫一扫")}}};
    // The views and the properties they need; Tr, Theme and Icons are singletons the others use.
    const std::map<QString, QVariantMap> views = {
        {QStringLiteral("ToastOverlay"), {{QStringLiteral("window"), window}}},
        {QStringLiteral("HudBox"), {{QStringLiteral("image"), QStringLiteral("toast_warn")}, {QStringLiteral("text"), QStringLiteral("提示")}}},
        {QStringLiteral("ToastIcon"), {{QStringLiteral("name"), QStringLiteral("toast_loading_still")}}},
        {QStringLiteral("ProgressView"), {}},
        {QStringLiteral("ConfirmAlertBox"), {{QStringLiteral("alert"), QVariant::fromValue(confirm)}}},
        {QStringLiteral("SystemAlertView"), {{QStringLiteral("alert"), QVariant::fromValue(system)}}},
        {QStringLiteral("GuideView"), {}},
        {QStringLiteral("HorizonScrollTextView"), {{QStringLiteral("text"), QStringLiteral("群公告")}}},
        {QStringLiteral("CopyLabelView"), {{QStringLiteral("text"), QStringLiteral("拷贝我")}}},
        {QStringLiteral("ScrollTopButton"), {}},
        {QStringLiteral("QX_TextField"), {{QStringLiteral("placeholder"), QStringLiteral("请输入手机号")}}},
        {QStringLiteral("DoneButton"), {{QStringLiteral("title"), QStringLiteral("修改密码")}}},
        {QStringLiteral("StretchImage"), {{QStringLiteral("width"), 60}, {QStringLiteral("height"), 30}}},
        {QStringLiteral("TextLabel"), {{QStringLiteral("text"), QStringLiteral("昵称")}}},
        {QStringLiteral("AvatarImage"), {{QStringLiteral("width"), 48}, {QStringLiteral("height"), 48},
                                         {QStringLiteral("source"), QStringLiteral("image://avatar/user/42?v=0&name=Li")}}},
        {QStringLiteral("DemoWindow"), {{QStringLiteral("window"), window}}},
        {QStringLiteral("Icon"), {{QStringLiteral("name"), QStringLiteral("tab_msg")}}},
        {QStringLiteral("Avatar"), {{QStringLiteral("round"), true},
                                    {QStringLiteral("source"), QStringLiteral("image://avatar/group/7?v=0&name=Team")}}},
        {QStringLiteral("Badge"), {{QStringLiteral("value"), QStringLiteral("12")}, {QStringLiteral("muted"), true}}},
        {QStringLiteral("EmptyState"), {{QStringLiteral("icon"), QStringLiteral("empty_chats")}, {QStringLiteral("text"), QStringLiteral("暂无会话")}}},
        {QStringLiteral("DisclosureRow"), {{QStringLiteral("icon"), QStringLiteral("tab_friend")}, {QStringLiteral("title"), QStringLiteral("新朋友")},
                                           {QStringLiteral("detail"), QStringLiteral("3")}}},
        {QStringLiteral("SwipeActionRow"), {{QStringLiteral("width"), 375}}},
        {QStringLiteral("Switch"), {{QStringLiteral("on"), true}}},
        {QStringLiteral("ValueRow"), {{QStringLiteral("title"), QStringLiteral("群名称")}, {QStringLiteral("value"), QStringLiteral("周末徒步")}}},
        {QStringLiteral("SwitchRow"), {{QStringLiteral("title"), QStringLiteral("消息免打扰")}, {QStringLiteral("on"), true}}},
        {QStringLiteral("AvatarRow"), {{QStringLiteral("title"), QStringLiteral("群头像")},
                                       {QStringLiteral("avatar"), QStringLiteral("image://avatar/group/7?v=0&name=Team")}}},
        {QStringLiteral("QrRow"), {{QStringLiteral("title"), QStringLiteral("群二维码")}}},
        {QStringLiteral("SearchField"), {{QStringLiteral("width"), 300}, {QStringLiteral("clearButton"), true}}},
        {QStringLiteral("FormField"), {{QStringLiteral("width"), 317}, {QStringLiteral("caption"), QStringLiteral("设置备注")},
                                       {QStringLiteral("placeholder"), QStringLiteral("输入备注")}, {QStringLiteral("hint"), QStringLiteral("提示")}}},
        {QStringLiteral("FormPage"), {{QStringLiteral("width"), 375}, {QStringLiteral("height"), 667},
                                      {QStringLiteral("buttonTitle"), QStringLiteral("完成")}}},
        {QStringLiteral("PickerRow"), {{QStringLiteral("name"), QStringLiteral("李雷")}, {QStringLiteral("selected"), true}}},
        {QStringLiteral("MemberPickerPage"), {{QStringLiteral("width"), 375}, {QStringLiteral("height"), 667}}},
        {QStringLiteral("PopupMenu"), {{QStringLiteral("width"), 375}, {QStringLiteral("height"), 300}, {QStringLiteral("open"), true},
                                       {QStringLiteral("entries"), entries}}},
        {QStringLiteral("ActionSheet"), {{QStringLiteral("width"), 375}, {QStringLiteral("height"), 667}, {QStringLiteral("open"), true},
                                         {QStringLiteral("title"), QStringLiteral("标题")},
                                         {QStringLiteral("actions"), QStringList{QStringLiteral("确定")}}}},
        {QStringLiteral("CoachMark"), {{QStringLiteral("width"), 375}, {QStringLiteral("height"), 667},
                                       {QStringLiteral("target"), QVariant::fromValue<QObject*>(&target)},
                                       {QStringLiteral("text"), QStringLiteral("提示")}}},
        {QStringLiteral("LaunchView"), {{QStringLiteral("width"), 375}, {QStringLiteral("height"), 667}}},
        {QStringLiteral("TextButton"), {{QStringLiteral("title"), QStringLiteral("确定")}}},
        {QStringLiteral("RoundTextField"), {{QStringLiteral("placeholder"), QStringLiteral("请输入手机号")}}},
        {QStringLiteral("CaptionedTextField"), {{QStringLiteral("caption"), QStringLiteral("账号")}}},
        {QStringLiteral("PopupCard"), {{QStringLiteral("width"), 375}, {QStringLiteral("height"), 667}, {QStringLiteral("open"), true}}},
        {QStringLiteral("PictureSendCard"), {{QStringLiteral("width"), 375}, {QStringLiteral("height"), 667}, {QStringLiteral("open"), true}}},
        {QStringLiteral("Tr"), {}},
        {QStringLiteral("Theme"), {}},
        {QStringLiteral("Icons"), {}},
    };
    // Every file of the module is in the table.
    const QDir source(QStringLiteral(IMCLIENT_SOURCE_DIR "/src/ui"));
    // This makes the table complete: a new .qml file in src/ui fails here until it gets an entry,
    // even if nothing else uses it. Only the folder itself is listed, not its subfolders. baseName
    // cuts the name at the first dot, so Badge.qml is looked up as Badge.
    for (const QFileInfo& file : source.entryInfoList({QStringLiteral("*.qml")}, QDir::Files))
        EXPECT_TRUE(views.count(file.baseName())) << qPrintable(file.fileName()) << " has no load test";

    for (const auto& [name, properties] : views) {
        // Singletons can't be created as views by name. They stay in the table only so that the
        // check above finds their files.
        if (name == QLatin1String("Tr") || name == QLatin1String("Theme") || name == QLatin1String("Icons")) continue;
        SCOPED_TRACE(qPrintable(name));
        // A fresh harness for each view keeps one view's warnings from being counted against the
        // next.
        testsupport::QmlHarness harness;
        // EXPECT instead of ASSERT, so one broken view doesn't hide the state of the views after
        // it.
        EXPECT_TRUE(harness.load(name, properties));
        // Warnings are read only after the view has settled, since bindings and layout may report
        // problems after the load itself has succeeded.
        harness.settle();
        EXPECT_EQ(harness.warnings(), QStringList());
    }
}

// Checks the instrument the other tests rely on: if the harness missed errors or warnings, an
// empty warnings list would prove nothing.
TEST_F(QmlViewTest, HarnessReportsQmlErrorsAndWarnings) {
    testsupport::QmlHarness harness;
    // The stray x after the closing brace is a syntax error, so no item can be made at all.
    EXPECT_FALSE(harness.loadInline("import QtQuick\nItem { width: undefinedName.width }x"));
    EXPECT_FALSE(harness.warnings().isEmpty());
    // Without this the second check would pass on the warnings left from the first load.
    harness.clearWarnings();
    // The same source without the x is valid QML, so it loads. The unknown name is met only when
    // the width binding runs, and that gives a warning instead of a failed load.
    EXPECT_TRUE(harness.loadInline("import QtQuick\nItem { width: undefinedName.width }"));
    EXPECT_FALSE(harness.warnings().isEmpty());
    // The warning still held here is what the test wanted, so it must not count as a failure of
    // the test.
    harness.setFailOnWarnings(false);
}

TEST_F(QmlViewTest, BindingsLookTextsUpAgainWhenTheLanguageChanges) {
    testsupport::QmlHarness harness;
    // One text is in the language tables and the other is not. The second must come back as its
    // own key in every language, which shows the fallback next to a real translation.
    QQuickItem* root = harness.loadInline(R"(
        import QtQuick
        import IMClient.UI
        Text { text: Tr.tr("取消") + " / " + Tr.tr("不在表里的文字") })");
    ASSERT_TRUE(root);
    const struct { const char* code; const char* text; } steps[] = {
        {"en", "Cancel / 不在表里的文字"},
        {"id", "Batal / 不在表里的文字"},
        {"vi", "Hủy / 不在表里的文字"},
        {"", "取消 / 不在表里的文字"},  // back to the device's language
    };
    // Checked before any language is set, so the steps start from the same text that the last step
    // has to return to.
    EXPECT_EQ(root->property("text").toString(), QStringLiteral("取消 / 不在表里的文字"));
    // The item is loaded once and never touched again. Only a binding that runs again can change
    // its text, so a lookup done once at load time would fail at the first step.
    for (const auto& s : steps) {
        // The empty code of the last step ends the override, which also leaves the language as the
        // next test expects it.
        MLXLanguageManager::setUserLanguage(QString::fromUtf8(s.code));
        harness.settle();
        EXPECT_EQ(root->property("text").toString(), QString::fromUtf8(s.text)) << s.code;
    }
    EXPECT_EQ(harness.warnings(), QStringList());
}

TEST_F(QmlViewTest, FontsFollowTheScale) {
    // Set before the load, so the fonts are built with the changed scale. Coefficient 6 stands for
    // a scale of 1.3 here, as the expected sizes show.
    CustomFontSizeTool::setFontSizeCoefficient(6);
    testsupport::QmlHarness harness;
    QQuickItem* root = harness.loadInline(R"(
        import QtQuick
        import IMClient.UI
        Text { font: Fonts.system(20); text: Fonts.scale
               property font fifteen: Fonts.system(15) })");
    ASSERT_TRUE(root);
    // 20 * 1.3 = 26. The sizes are compared with a small tolerance because the scaled value is a
    // floating-point product.
    EXPECT_NEAR(UIFont::pixelSizeOf(root->property("font").value<QFont>()), 26, 1e-4);
    // Not rounded to whole pixels: 15 at 1.3 is 19.5.
    EXPECT_NEAR(UIFont::pixelSizeOf(root->property("fifteen").value<QFont>()), 19.5, 1e-4);
    // The coefficient is static state, so it is set to 2 again and the larger fonts don't reach
    // the tests that follow.
    CustomFontSizeTool::setFontSizeCoefficient(2);
}

// The sample window with a warning toast, badges and a confirm alert, in Chinese and in English,
// written to <build folder>/screenshots/.
TEST_F(QmlViewTest, SampleWindowScreenshotsInChineseAndEnglish) {
    QDir().mkpath(QStringLiteral(SCREENSHOT_DIR));
    QList<QImage> images;
    for (const QString& code : {QStringLiteral("zh-Hans"), QStringLiteral("en")}) {
        // Comes before the window is filled, so texts looked up while populateDemo runs are
        // already in this language.
        MLXLanguageManager::setUserLanguage(code);
        // Declared before the harness, so it is destroyed after it and the loaded views never hold
        // a window that is gone. Each language gets its own window, with its own toast and alert.
        UIWindow window(clock_);
        ui::populateDemo(window);
        testsupport::QmlHarness harness;
        ASSERT_TRUE(harness.load(QStringLiteral("DemoWindow"), {{QStringLiteral("window"), QVariant::fromValue(&window)}}));
        EXPECT_TRUE(harness.find(QStringLiteral("toastBox")));
        EXPECT_TRUE(harness.find(QStringLiteral("confirmAlertBox")));
        const QString file = QStringLiteral(SCREENSHOT_DIR "/demo-%1.png").arg(code);
        // ASSERT, because the image checks below would only repeat the failure if the file was not
        // written.
        ASSERT_TRUE(harness.grabToFile(file)) << qPrintable(file);
        // Read back from disk, so the checks cover the written PNG and not just the picture in
        // memory.
        QImage image(file);
        EXPECT_EQ(image.size(), QSize(750, 667));
        images << image;
        EXPECT_EQ(harness.warnings(), QStringList());
    }
    // The two runs differ only in the language, so equal pictures would mean that the texts did
    // not follow it.
    EXPECT_NE(images[0], images[1]);
}

TEST_F(QmlViewTest, ClientWritesAScreenshotOffscreen) {
    const QString file = QStringLiteral(SCREENSHOT_DIR "/imclient.png");
    QDir().mkpath(QStringLiteral(SCREENSHOT_DIR));
    // A picture left by an earlier run would otherwise satisfy the size check even if the client
    // wrote nothing.
    QFile::remove(file);
    QProcess client;
    // The environment given to the process replaces the inherited one as a whole. It therefore
    // starts from a copy, which keeps the paths the client may need to find its libraries, and
    // only the platform plugin is changed.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    client.setProcessEnvironment(env);
    // The test's own folder is the data folder, so the client doesn't read or change the settings
    // of whoever runs the tests.
    client.start(QStringLiteral(IMCLIENT_PATH), {QStringLiteral("--data-dir"), dir_.path(), QStringLiteral("--screenshot"), file});
    // Also false when the program could not be started. A client that hangs fails after 60 seconds
    // instead of blocking the suite.
    ASSERT_TRUE(client.waitForFinished(60'000));
    EXPECT_EQ(client.exitCode(), 0) << client.readAllStandardError().constData();
    // The application window (signed out: no configuration in the data folder).
    EXPECT_EQ(QImage(file).size(), QSize(375, 667));
}

}  // namespace
