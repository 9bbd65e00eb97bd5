// The input bar's page driven through its QML items, with the stand-in delegate: typing shows the
// send button and moves the emoji toggle; voice mode keeps the draft; the emoji toggle brings the
// keyboard back without a delegate call; paste through the keys; the hold-to-talk table with the
// fake microphone, and a recording that ends once; the sticker and more panels and the reply bar;
// a missing or shrunken sticker file; screenshots in Chinese and English.
#include "chat/ChatScreens.h"
#include "InputBarDemo.h"
#include "chat/stickers/StickerSets.h"
#include "engine/NotificationCenterFactory.h"
#include "foundation/MLXLanguageManager.h"
#include "foundation/PropertyList.h"
#include "support/FakeClock.h"
#include "support/QmlHarness.h"
#include "support/TestSupport.h"
#include "support/Wait.h"
#include "ui/Alerts.h"
#include "ui/Toast.h"
#include "ui/UIWindow.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QQuickItem>
#include <QKeyEvent>
#include <QMouseEvent>
#include <gtest/gtest.h>

using namespace chat;
using Status = MicrophonePermission::Status;

namespace {

// One entry in the form the sticker file uses. The desc is the text between the brackets of a
// token, as in [开心到飞], and the image name is what the delegate receives when the sticker is sent.
QVariantMap sticker(const QString& desc, const QString& image, int id, int set) {
    return {{"desc", desc}, {"image", image}, {"id", id}, {"emojiSetId", set}};
}


// Mouse and key events as the window gets them, with rising timestamps (flicking measures speed).
ulong gStamp = 1000;
// Follows Qt's convention for mouse events: a move names no button of its own, and the buttons
// argument is the state after the event. A drag therefore passes the left button and a release
// passes none.
void mouse(QQuickWindow& window, QEvent::Type type, QPointF at, Qt::MouseButtons buttons) {
    QMouseEvent event(type, at, at, window.mapToGlobal(at), type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                      buttons, Qt::NoModifier, QPointingDevice::primaryPointingDevice());
    // Each event comes 16 ms after the one before, also across tests, since the stamp is global.
    // Equal or falling stamps would leave a flick without a usable speed.
    event.setTimestamp(gStamp += 16);
    QGuiApplication::sendEvent(&window, &event);
}
// Sends the press and its release as a pair. The text travels with the event because an editor
// inserts that text and not the key code; keys such as Backspace leave it empty.
void keyPress(QQuickWindow& window, int key, Qt::KeyboardModifiers modifiers, const QString& text = QString()) {
    QKeyEvent press(QEvent::KeyPress, key, modifiers, text);
    QGuiApplication::sendEvent(&window, &press);
    QKeyEvent release(QEvent::KeyRelease, key, modifiers, text);
    QGuiApplication::sendEvent(&window, &release);
}

// Holds the fakes, the demo page and its view. A test prepares the microphone and the sticker file
// first and then calls open(), since the page is built from what it finds at that moment.
class InputBar : public ::testing::Test {
protected:
    InputBar() {
        chat::registerQmlTypes();
        MLXLanguageManager::setUserLanguage(QStringLiteral("zh-Hans"));
        // An empty list still leaves the built-in set in the file, so the panel has one tab by
        // default.
        StickerSetFile::writeDataArr({});
        StickerDataManager::sharedInstance().reload();
    }
    // The language and both sticker objects outlive the test and are restored here. The data
    // directory is a member and still exists while this body runs.
    ~InputBar() override {
        MLXLanguageManager::setUserLanguage(QStringLiteral("zh-Hans"));
        EmojiData::sharedEmoji().reloadEmojiArray();
        StickerDataManager::sharedInstance().reload();
    }

    // Builds the page (after the sticker file is as the test wants it) and loads its view.
    InputBarDemo* open() {
        // The old view is bound to the old demo, so it has to be deleted before the demo is
        // replaced below. Settling lets the work left by the deletion finish first.
        if (root) {
            delete root;
            root = nullptr;
            h.settle();
        }
        InputBarDemo::Options o;
        o.microphone = microphone;
        o.audio = audio;
        o.timers = clock;
        o.window = &window;
        o.keyboard = &keyboard;
        demo = std::make_unique<InputBarDemo>(o);
        // The view gets a bare pointer to the demo and does not keep it alive; the member order
        // and the deletion above make the demo outlive it.
        root = h.load(testsupport::QmlHarness::moduleUrl(QStringLiteral("InputBarDemoView"), QStringLiteral("IMClient.ChatDemos")),
                      {{QStringLiteral("demo"), QVariant::fromValue(demo.get())}});
        EXPECT_TRUE(root);
        // The tests check active focus and send keys to the composer, which need the window to be
        // active.
        h.window().requestActivate();
        h.settle();
        return demo.get();
    }
    QQuickItem* item(const QString& name) {
        QQuickItem* found = h.find(name);
        EXPECT_TRUE(found) << name.toStdString();
        return found;
    }
    // Gives scene coordinates, the ones mouse() expects for the window. A missing item fails the
    // test in item() and yields the origin.
    QPointF centre(const QString& name) {
        QQuickItem* i = item(name);
        return i ? i->mapToScene(QPointF(i->width() / 2, i->height() / 2)) : QPointF();
    }
    void click(const QString& name) {
        EXPECT_TRUE(h.click(name)) << name.toStdString();
        h.settle();
    }
    ChatToolbarContentView* content() { return demo->toolbar()->contentView(); }
    ChatComposerTextView* composer() { return content()->textView(); }
    void focusComposer() {
        item(QStringLiteral("composer"))->forceActiveFocus();
        h.settle();
    }
    // Meant for ASCII, where the code of the upper-case character equals the Qt key: 'a' is sent
    // as key 65 with the text "a". The text keeps the case, so no Shift is needed.
    void type(const QString& ascii) {
        focusComposer();
        for (const QChar c : ascii) keyPress(h.window(), c.toUpper().unicode(), Qt::NoModifier, QString(c));
        h.settle();
    }
    void key(Qt::Key k, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        keyPress(h.window(), k, modifiers);
        h.settle();
    }
    QString composerText() { return item(QStringLiteral("composer"))->property("text").toString(); }
    // The hold-to-talk button as a finger uses it.
    QPoint holdPoint() { return centre(QStringLiteral("holdDownButton")).toPoint(); }
    // 200 pixels above the button's centre, far enough for the toolbar to treat the finger as
    // having left it.
    QPoint outside() { return holdPoint() - QPoint(0, 200); }
    void pressHold() {
        mouse(h.window(), QEvent::MouseButtonPress, holdPoint(), Qt::LeftButton);
        h.settle();
    }
    void moveTo(QPoint p) {
        mouse(h.window(), QEvent::MouseMove, p, Qt::LeftButton);
        h.settle();
    }
    void releaseAt(QPoint p) {
        mouse(h.window(), QEvent::MouseButtonRelease, p, Qt::NoButton);
        h.settle();
    }
    QStringList calls() const { return demo->calls(); }
    void grab(const QString& name, const char* language) {
        EXPECT_TRUE(h.grabToFile(QStringLiteral(SCREENSHOT_DIR "/input-%1-%2.png").arg(name, QString::fromLatin1(language))));
    }

    // Declared first so that it is destroyed last: the sticker file stays in the temporary
    // directory for as long as any other member lives.
    testsupport::ScopedDataDir dataDir;
    std::shared_ptr<ManualMicrophonePermission> microphone = std::make_shared<ManualMicrophonePermission>();
    std::shared_ptr<audio::FakeAudio> audio = std::make_shared<audio::FakeAudio>();
    std::shared_ptr<testsupport::FakeClock> clock = std::make_shared<testsupport::FakeClock>();
    // Collects the alerts and toasts, which the tests read from here and not from the QML scene.
    UIWindow window{clock};
    ManualKeyboardSource keyboard;
    std::unique_ptr<InputBarDemo> demo;  // outlives the view
    testsupport::QmlHarness h;
    QQuickItem* root = nullptr;
};

TEST_F(InputBar, TheFirstCharacterShowsSendAndTheLastDeletedHidesIt) {
    open();
    QQuickItem* emoji = item(QStringLiteral("emojiToggle"));
    EXPECT_FALSE(item(QStringLiteral("sendButton"))->isVisible());
    // Without text the toggle sits at (315, 13). When the send button appears it moves 35 to the
    // left and 1 down, to (280, 14), and goes back when the last character is deleted.
    EXPECT_EQ(emoji->position(), QPointF(315, 13));
    EXPECT_TRUE(item(QStringLiteral("composerPlaceholder"))->isVisible());
    type(QStringLiteral("a"));
    EXPECT_EQ(composerText(), QStringLiteral("a"));
    EXPECT_TRUE(item(QStringLiteral("sendButton"))->isVisible());
    EXPECT_EQ(emoji->position(), QPointF(280, 14));
    EXPECT_FALSE(item(QStringLiteral("composerPlaceholder"))->isVisible());
    EXPECT_EQ(content()->draftText(), QStringLiteral("a"));
    key(Qt::Key_Backspace);
    EXPECT_EQ(composerText(), QString());
    EXPECT_FALSE(item(QStringLiteral("sendButton"))->isVisible());
    EXPECT_EQ(emoji->position(), QPointF(315, 13));
    type(QStringLiteral("hi"));
    click(QStringLiteral("sendButton"));
    EXPECT_EQ(demo->sentTexts(), QStringList{QStringLiteral("hi")});
    EXPECT_FALSE(item(QStringLiteral("sendButton"))->isVisible());
}

TEST_F(InputBar, VoiceModeEmptiesTheComposerAndGivesTheDraftBack) {
    open();
    type(QStringLiteral("draft"));
    click(QStringLiteral("voiceToggle"));
    EXPECT_TRUE(content()->voiceSelected());
    EXPECT_TRUE(item(QStringLiteral("holdDownButton"))->isVisible());
    EXPECT_EQ(composerText(), QString());
    EXPECT_FALSE(item(QStringLiteral("sendButton"))->isVisible());
    // The composer is empty now, but the draft is kept apart from it and still reads "draft". A
    // caller that saves the draft in voice mode must use draftText(), not the composer's text.
    EXPECT_EQ(content()->draftText(), QStringLiteral("draft"));
    click(QStringLiteral("voiceToggle"));
    EXPECT_FALSE(item(QStringLiteral("holdDownButton"))->isVisible());
    EXPECT_EQ(composerText(), QStringLiteral("draft"));
    EXPECT_TRUE(item(QStringLiteral("sendButton"))->isVisible());

    // Through the emoji toggle and the more button.
    click(QStringLiteral("voiceToggle"));
    // The emoji toggle leaves voice mode by itself and restores the draft, with no second press on
    // the voice toggle.
    click(QStringLiteral("emojiToggle"));
    EXPECT_FALSE(content()->voiceSelected());
    EXPECT_EQ(composerText(), QStringLiteral("draft"));
    EXPECT_EQ(demo->bottomPanel(), QStringLiteral("emoji"));
    click(QStringLiteral("voiceToggle"));
    EXPECT_EQ(composerText(), QString());
    click(QStringLiteral("moreButton"));
    EXPECT_EQ(composerText(), QStringLiteral("draft"));
    EXPECT_EQ(demo->bottomPanel(), QStringLiteral("more"));
    EXPECT_FALSE(item(QStringLiteral("holdDownButton"))->isVisible());
    // Six clicks give six entries. Voice on is logged as 1 and voice off as 0, but leaving through
    // the emoji toggle or the more button logs only that button's own call, with no 0 for the
    // voice toggle.
    EXPECT_EQ(calls(), (QStringList{"didPressLeftBarButton:1", "didPressLeftBarButton:0", "didPressLeftBarButton:1",
                                    "didPressLeftBarButton2", "didPressLeftBarButton:1", "didPressRightBarButton"}));
}

TEST_F(InputBar, ASelectedEmojiToggleBringsTheKeyboardBackWithoutADelegateCall) {
    open();
    click(QStringLiteral("emojiToggle"));
    EXPECT_TRUE(content()->emojiSelected());
    EXPECT_EQ(calls(), QStringList{"didPressLeftBarButton2"});
    EXPECT_FALSE(item(QStringLiteral("composer"))->hasActiveFocus());
    // The second click deselects the toggle and gives the composer the focus. The log keeps its
    // single entry, so the delegate does not hear of this change.
    click(QStringLiteral("emojiToggle"));
    EXPECT_FALSE(content()->emojiSelected());
    EXPECT_EQ(calls(), QStringList{"didPressLeftBarButton2"});
    EXPECT_TRUE(item(QStringLiteral("composer"))->hasActiveFocus());
    // The keyboard showing deselects a selected emoji toggle.
    click(QStringLiteral("emojiToggle"));
    // The third click selected the toggle again. The rectangle stands at the bottom of a page 667
    // high: 400 + 267.
    keyboard.show(QRectF(0, 400, 375, 267));
    EXPECT_FALSE(content()->emojiSelected());
}

TEST_F(InputBar, PasteThroughTheKeysWithTokensOfFourAndSixUnitsAndWithNone) {
    // Adds a sticker whose token is six units long, [开心到飞], next to the built-in [微笑] with four.
    // The manager is reloaded so that it knows the new token when the paste is parsed.
    StickerSetFile::writeDataArr(
        {QVariantMap{{"coverPic", "x"}, {"emoticons", QVariantList{sticker("开心到飞", "sticker_laugh", 90, 9)}}}});
    StickerDataManager::sharedInstance().reload();
    open();
    type(QStringLiteral("abcdef"));
    QQuickItem* area = item(QStringLiteral("composer"));
    // Puts the cursor between "abc" and "def", so the test also shows that the text behind it
    // survives the paste.
    area->setProperty("cursorPosition", 3);
    h.settle();
    QGuiApplication::clipboard()->setText(QStringLiteral("[微笑]x[开心到飞]"));
    key(Qt::Key_V, Qt::ControlModifier);
    // Each token becomes a single unit in the document: sticker, x, sticker add 3 to the 6
    // letters, and the cursor moves from 3 to 6. Counting the pasted string's 11 units instead
    // would put the cursor past the end.
    EXPECT_EQ(composer()->length(), 6 + 3);
    EXPECT_EQ(area->property("cursorPosition").toInt(), 6);
    EXPECT_EQ(StickerDataManager::stringFromDocument(composer()->document()), QStringLiteral("abc[微笑]x[开心到飞]def"));
    grab(QStringLiteral("paste"), "zh-Hans");

    QGuiApplication::clipboard()->setText(QStringLiteral("plain"));
    key(Qt::Key_V, Qt::ControlModifier);
    // Text without tokens goes in unit by unit: 9 + 5 = 14 long, with the cursor at 6 + 5 = 11.
    EXPECT_EQ(composer()->length(), 9 + 5);
    EXPECT_EQ(area->property("cursorPosition").toInt(), 11);
}

TEST_F(InputBar, ARefusedMicrophoneShowsTheAlertOncePerPressAndTheReleaseReachesNobody) {
    microphone->setStatus(Status::Denied);
    open();
    click(QStringLiteral("voiceToggle"));
    // Drops the voice toggle's own entry, so the log from here on holds just what the hold button
    // causes.
    demo->clearCalls();
    pressHold();
    EXPECT_EQ(window.alerts()->count(), 1);
    auto* alert = qobject_cast<UIAlertController*>(window.alerts()->rows().last().alert);
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->title(), QStringLiteral("麦克风权限未开启"));
    EXPECT_EQ(alert->message(), QStringLiteral("请在设置中开启麦克风权限\n设置-隐私－麦克风"));
    EXPECT_EQ(alert->actionTitles(), QStringList{QStringLiteral("确定")});
    releaseAt(holdPoint());
    // The refused press started no recording, so there is nothing for the release to finish or
    // cancel, inside the button or outside it.
    EXPECT_TRUE(calls().isEmpty());
    pressHold();
    releaseAt(outside());
    EXPECT_EQ(window.alerts()->count(), 2);
    EXPECT_TRUE(calls().isEmpty());
    // The flag is false while a recording runs. A refused press must leave it true, or later
    // presses would find the recorder taken.
    EXPECT_TRUE(content()->recordingFree());
}

TEST_F(InputBar, WithoutAMicrophoneAPressSaysSoAndAsksForNoPermission) {
    // A missing device is a case of its own: it produces a toast, not the alert, and no permission
    // request is made.
    microphone->setStatus(Status::NoDevice);
    open();
    click(QStringLiteral("voiceToggle"));
    demo->clearCalls();
    pressHold();
    releaseAt(holdPoint());
    EXPECT_EQ(window.alerts()->count(), 0) << "no settings to change: not the permission alert";
    EXPECT_EQ(window.toast()->texts(), QStringList{QStringLiteral("未检测到麦克风")});
    EXPECT_EQ(microphone->requests(), 0);
    EXPECT_TRUE(calls().isEmpty());

    // The audio back end's states: no input device, a refused one, a granted one.
    auto fake = std::make_shared<chat::audio::FakeAudio>();
    // Builds a new permission object on each call, so every check reads the fake's current state.
    const auto status = [&] { return chat::MicrophonePermission::fromAudio(fake)->status(); };
    EXPECT_EQ(status(), Status::Authorized);
    fake->setMicrophoneGranted(false);
    EXPECT_EQ(status(), Status::Denied);
    // The permission is still refused at this point, so the result also shows that a missing
    // device takes precedence over a refusal.
    fake->setMicrophonePresent(false);
    EXPECT_EQ(status(), Status::NoDevice);
    EXPECT_EQ(chat::MicrophonePermission::fromAudio(chat::audio::AudioBackend::make(chat::audio::AudioBackend::Kind::Null))->status(),
              Status::NoDevice);
}

TEST_F(InputBar, TheFirstPressOnlyAsks) {
    microphone->setStatus(Status::NotDetermined);
    open();
    click(QStringLiteral("voiceToggle"));
    demo->clearCalls();
    pressHold();
    releaseAt(holdPoint());
    EXPECT_EQ(microphone->requests(), 1);
    EXPECT_TRUE(calls().isEmpty());
    // The answer starts nothing by itself, as the finger has already left the button. It changes
    // what the next press finds, and that press begins to record.
    microphone->answer(true);  // not acted on
    EXPECT_TRUE(calls().isEmpty());
    pressHold();
    EXPECT_EQ(calls(), QStringList{"didStartRecordingVoiceAction"});
    // Ends the recording just begun, so that none is running when the fixture is taken down.
    releaseAt(holdPoint());
}

TEST_F(InputBar, OutAndBackInThenReleaseSends) {
    open();
    click(QStringLiteral("voiceToggle"));
    demo->clearCalls();
    pressHold();
    EXPECT_FALSE(content()->recordingFree());
    EXPECT_EQ(item(QStringLiteral("holdDownTitle"))->property("text").toString(), QStringLiteral("松开 结束"));
    EXPECT_TRUE(demo->hud()->shown());
    moveTo(outside());
    // The overlay's state follows the finger: false while it is outside, true again once it is
    // back on the button.
    EXPECT_FALSE(demo->hud()->recordingState());
    grab(QStringLiteral("voice-cancel"), "zh-Hans");
    moveTo(holdPoint());
    EXPECT_TRUE(demo->hud()->recordingState());
    releaseAt(holdPoint());
    // Leaving and returning are each reported once, and the release is judged by where the finger
    // ends up, so this recording is finished and not cancelled.
    EXPECT_EQ(calls(), (QStringList{"didStartRecordingVoiceAction", "didDragOutsideAction", "didDragInsideAction",
                                    "didFinishRecoingVoiceAction"}));
    EXPECT_TRUE(content()->recordingFree());
}

TEST_F(InputBar, ReleaseOutsideCancels) {
    open();
    click(QStringLiteral("voiceToggle"));
    demo->clearCalls();
    pressHold();
    moveTo(outside());
    releaseAt(outside());
    // The same path as the test before but without the return, so the last entry is the cancel.
    EXPECT_EQ(calls(), (QStringList{"didStartRecordingVoiceAction", "didDragOutsideAction", "didCancelRecordingVoiceAction"}));
}

TEST_F(InputBar, TheSendVoiceNotificationSends) {
    open();
    click(QStringLiteral("voiceToggle"));
    demo->clearCalls();
    pressHold();
    // Posted while the finger is still down. It ends the recording with the same delegate call as
    // a release on the button.
    NotificationCenter::defaultCenter().post(ChatInputToolbar::sendVoiceNotification);
    EXPECT_EQ(calls(), (QStringList{"didStartRecordingVoiceAction", "didFinishRecoingVoiceAction"}));
}

TEST_F(InputBar, ARecordingEndsOnce) {
    open();
    click(QStringLiteral("voiceToggle"));
    demo->clearCalls();
    // The overlay's limit (or the application going inactive) ends it; the finger's own release,
    // a later notification and a drag then reach nobody.
    pressHold();
    NotificationCenter::defaultCenter().post(ChatInputToolbar::sendVoiceNotification);
    // The finger is still down although the recording is over. The drag, the release and the
    // second notification must add nothing, so the log stays at one start and one finish.
    moveTo(outside());
    releaseAt(holdPoint());
    NotificationCenter::defaultCenter().post(ChatInputToolbar::sendVoiceNotification);
    EXPECT_EQ(calls(), (QStringList{"didStartRecordingVoiceAction", "didFinishRecoingVoiceAction"}));
    EXPECT_FALSE(demo->toolbar()->isRecording());
    // After a cancel too.
    demo->clearCalls();
    pressHold();
    // No move comes before this release: its position alone is enough to make it a cancel. The
    // notification that follows must not turn the cancelled recording into a sent one.
    releaseAt(outside());
    NotificationCenter::defaultCenter().post(ChatInputToolbar::sendVoiceNotification);
    EXPECT_EQ(calls(), (QStringList{"didStartRecordingVoiceAction", "didCancelRecordingVoiceAction"}));
}

TEST_F(InputBar, TheStickerPanelInsertsDeletesAndSends) {
    StickerSetFile::writeDataArr(
        {QVariantMap{{"coverPic", "x"},
                     {"emoticons", QVariantList{sticker("酷", "sticker_cool", 80, 8), sticker("星星", "sticker_star", 81, 8)}}}});
    StickerDataManager::sharedInstance().reload();
    open();
    click(QStringLiteral("emojiToggle"));
    ASSERT_TRUE(item(QStringLiteral("emojiPanel"))->isVisible());
    // The built-in set comes first and the written one second, which is why emojiTab1 below opens
    // the test's own set.
    EXPECT_EQ(demo->emojiView()->tabs().size(), 2);
    EXPECT_TRUE(item(QStringLiteral("emojiDelete"))->isVisible());
    QQuickItem* cell = item(QStringLiteral("emojiCell0"));
    EXPECT_EQ(cell->size(), QSizeF(30, 30));
    click(QStringLiteral("emojiCell0"));
    click(QStringLiteral("emojiCell1"));
    EXPECT_EQ(StickerDataManager::stringFromDocument(composer()->document()), QStringLiteral("[微笑][大笑]"));
    EXPECT_TRUE(item(QStringLiteral("sendButton"))->isVisible());
    // One tap removes a whole sticker, since it is a single unit in the document; [大笑] goes and
    // [微笑] stays.
    click(QStringLiteral("emojiDelete"));
    EXPECT_EQ(StickerDataManager::stringFromDocument(composer()->document()), QStringLiteral("[微笑]"));
    EXPECT_EQ(demo->bottomPanel(), QStringLiteral("emoji"));  // stays open
    click(QStringLiteral("emojiTab1"));
    EXPECT_FALSE(item(QStringLiteral("emojiDelete"))->isVisible());
    // Cells of an added set are 60 by 78.75, against 30 by 30 in the built-in one, and that page
    // has no delete button.
    EXPECT_EQ(item(QStringLiteral("emojiCell0"))->size(), QSizeF(60, 78.75));
    click(QStringLiteral("emojiCell1"));
    // The first entry, from opening the panel, is skipped. In the built-in set a tap inserts into
    // the composer, while in an added set it sends at once and reports the image name, so the
    // composer keeps its text.
    EXPECT_EQ(calls().mid(1), (QStringList{"selectEmoji:微笑", "selectEmoji:大笑", "deleteEmoji", "sendEmoji:sticker_star"}));
}

TEST_F(InputBar, AMissingStickerFileGivesAnEmptyPanelWithTheDeleteButton) {
    // The built-in set is read from this file as well, so removing it leaves no tabs or cells. The
    // reload has to follow the removal, or the sets already in memory would remain.
    QFile::remove(StickerSetFile::path());
    EmojiData::sharedEmoji().reloadEmojiArray();
    open();
    click(QStringLiteral("emojiToggle"));
    EXPECT_TRUE(demo->emojiView()->tabs().isEmpty());
    EXPECT_TRUE(demo->emojiView()->cells().isEmpty());
    // With no tabs the strip keeps a width of 10.
    EXPECT_DOUBLE_EQ(demo->emojiView()->tabContentWidth(), 10);
    EXPECT_TRUE(item(QStringLiteral("emojiDelete"))->isVisible());
    click(QStringLiteral("emojiDelete"));
    EXPECT_EQ(calls().last(), QStringLiteral("deleteEmoji"));
}

TEST_F(InputBar, TapsOnVanishedCellsDoNothing) {
    StickerSetFile::writeDataArr(
        {QVariantMap{{"coverPic", "x"}, {"emoticons", QVariantList{sticker("a1", "sticker_cool", 1, 8), sticker("a2", "sticker_star", 2, 8)}}}});
    open();
    click(QStringLiteral("emojiToggle"));
    click(QStringLiteral("emojiTab1"));
    ASSERT_TRUE(h.find(QStringLiteral("emojiCell1")));
    // Remembered while the cell still exists, so that the mouse can later press the place where it
    // was.
    const QPointF second = centre(QStringLiteral("emojiCell1"));
    // The file shrinks behind the panel's back: first to one sticker, then to no set but the built-in one.
    PropertyList::writeFile(StickerSetFile::path(),
                            QVariantList{*StickerSetFile::builtInSet(),
                                         QVariantMap{{"coverPic", "x"}, {"emoticons", QVariantList{sticker("a1", "sticker_cool", 1, 8)}}}});
    EmojiData::sharedEmoji().reloadEmojiArray();
    demo->clearCalls();
    // One sticker is left, so index 1 is out of range. The call goes straight to the panel first
    // and then through a mouse press, as a cell drawn before the change could still be tapped.
    demo->emojiView()->didSelectItem(1);
    mouse(h.window(), QEvent::MouseButtonPress, second, Qt::LeftButton);
    mouse(h.window(), QEvent::MouseButtonRelease, second, Qt::NoButton);
    h.settle();
    EXPECT_TRUE(calls().isEmpty());
    // Now just the built-in set remains while the panel still stands on the second page, so that
    // page has no set and even index 0 must be ignored.
    StickerSetFile::writeDataArr({});
    NotificationCenter::defaultCenter().post(EmojiView::reloadNotification);
    h.settle();
    EXPECT_TRUE(demo->emojiView()->cells().isEmpty());  // the page no longer names a set
    demo->emojiView()->didSelectItem(0);
    EXPECT_TRUE(calls().isEmpty());
    EXPECT_EQ(demo->emojiView()->tabs().size(), 2);  // tabs stay as built
}

TEST_F(InputBar, TheMorePanelReportsTheTappedItemAndPages) {
    open();
    click(QStringLiteral("moreButton"));
    ASSERT_TRUE(item(QStringLiteral("morePanel"))->isVisible());
    EXPECT_FALSE(item(QStringLiteral("morePageControl"))->isVisible());  // four items, one page
    // The first item starts at 19 and each next one 89 further, so the second lies at 108.
    EXPECT_EQ(item(QStringLiteral("moreItem1"))->position(), QPointF(19 + 89, 13));
    QQuickItem* video = item(QStringLiteral("moreItem2"));
    const QPointF at = video->mapToScene(QPointF(35, 29));
    mouse(h.window(), QEvent::MouseButtonPress, at, Qt::LeftButton);
    mouse(h.window(), QEvent::MouseButtonRelease, at, Qt::NoButton);
    h.settle();
    // The entry ends with the index of the tapped item, 2 for moreItem2. The tap also closes the
    // panel, as the next check shows.
    EXPECT_EQ(calls().last(), QStringLiteral("moreItem:15:2"));
    EXPECT_EQ(demo->bottomPanel(), QString());

    QList<MoreMenuItem> nine;
    for (int i = 0; i < 9; ++i) nine.append({"chat_video_ic", QString::number(i), 100 + i});
    demo->moreView()->setShareMenuItems(nine);
    // The tap above closed the panel, so it is opened again with nine items, which need a second
    // page.
    click(QStringLiteral("moreButton"));
    EXPECT_TRUE(item(QStringLiteral("morePageControl"))->isVisible());
    EXPECT_EQ(demo->moreView()->currentPage(), 0);
    // A drag to the left shows the second page.
    QQuickItem* scroll = item(QStringLiteral("moreScroll"));
    const QPoint start = scroll->mapToScene(QPointF(300, 100)).toPoint();
    mouse(h.window(), QEvent::MouseButtonPress, start, Qt::LeftButton);
    // Thirteen moves of 20 pixels carry the finger 260 to the left, well over half of the 375 wide
    // page. Small steps make it a drag for the scroll view, where one jump might not.
    for (int dx = 20; dx <= 260; dx += 20) mouse(h.window(), QEvent::MouseMove, start - QPoint(dx, 0), Qt::LeftButton);
    mouse(h.window(), QEvent::MouseButtonRelease, start - QPoint(260, 0), Qt::NoButton);
    // The page slides to its place in real time and not on the fake clock, hence the wait of up to
    // 5 seconds. ASSERT stops the test, as a position read in mid-slide would mean nothing.
    ASSERT_TRUE(testsupport::waitUntil([&] { return !scroll->property("moving").toBool(); }, 5000));
    h.settle();
    // The panel's page number and the scroll position must agree: page 1 begins at one page width,
    // 375.
    EXPECT_EQ(demo->moreView()->currentPage(), 1);
    EXPECT_DOUBLE_EQ(scroll->property("contentX").toDouble(), 375);
}

TEST_F(InputBar, TheReplyBarTruncatesAndReportsItsCancelButton) {
    open();
    // A new reply view that was given nothing shows these sample texts, so a caller has to set
    // both name and text.
    ChatReplyView fresh;
    EXPECT_EQ(fresh.name(), QStringLiteral("名字"));
    EXPECT_EQ(fresh.text(), QStringLiteral("消息点点滴滴"));
    demo->showReply(QStringLiteral("Alice"), QString(200, QLatin1Char('w')));
    h.settle();
    QQuickItem* text = item(QStringLiteral("replyText"));
    EXPECT_TRUE(text->property("truncated").toBool());
    // The text gets what the bar leaves over: 375 - 64 - 10 = 301 wide. 200 letters w cannot fit
    // there, so the text is cut while the short name is not.
    EXPECT_EQ(text->width(), 375 - 64 - 10);
    EXPECT_EQ(text->height(), 25);
    EXPECT_FALSE(item(QStringLiteral("replyName"))->property("truncated").toBool());
    click(QStringLiteral("replyCancel"));
    EXPECT_EQ(calls(), QStringList{"cancelReplyButton"});
    EXPECT_FALSE(demo->replyShown());
}

TEST_F(InputBar, Screenshots) {
    StickerSetFile::writeDataArr({QVariantMap{
        {"coverPic", "x"},
        {"emoticons", QVariantList{sticker("酷", "sticker_cool", 80, 8), sticker("星星", "sticker_star", 81, 8),
                                   sticker("爱心", "sticker_heart", 82, 8), sticker("好的", "sticker_ok", 83, 8)}}}});
    for (const char* language : {"zh-Hans", "en"}) {
        SCOPED_TRACE(language);
        // Set before open(), so that the page is built with its texts in this language.
        MLXLanguageManager::setUserLanguage(QString::fromLatin1(language));
        open();
        type(QStringLiteral("Hello "));
        click(QStringLiteral("emojiToggle"));
        click(QStringLiteral("emojiCell0"));
        click(QStringLiteral("emojiCell5"));
        grab(QStringLiteral("typing-stickers"), language);
        click(QStringLiteral("emojiTab1"));
        grab(QStringLiteral("sticker-set"), language);
        click(QStringLiteral("sendButton"));  // while text is typed it covers the more button
        click(QStringLiteral("moreButton"));
        grab(QStringLiteral("more"), language);
        demo->showReply(QStringLiteral("Alice"), QStringLiteral("周五下午三点在三楼会议室开会，记得带上季度报告和新的预算表格"));
        // The typing goes through the composer, which takes the focus back from the more panel
        // while the reply bar stays up.
        type(QStringLiteral("OK"));
        grab(QStringLiteral("reply"), language);
        click(QStringLiteral("voiceToggle"));
        pressHold();
        grab(QStringLiteral("voice"), language);
        // Ends the recording before open() replaces the page in the next round.
        releaseAt(holdPoint());
        // Lets timers of up to two seconds run out before the next language begins.
        clock->advance(2000);
    }
}

// Uses no fixture, since each view is loaded alone and needs just an object to show.
TEST(InputBarViews, EveryViewLoadsWithoutWarnings) {
    chat::registerQmlTypes();
    testsupport::ScopedDataDir dataDir;
    StickerSetFile::writeDataArr({});
    auto clock = std::make_shared<testsupport::FakeClock>();
    UIWindow window{clock};
    InputBarDemo::Options o;
    o.microphone = std::make_shared<ManualMicrophonePermission>();
    o.audio = std::make_shared<audio::FakeAudio>();
    o.timers = clock;
    o.window = &window;
    InputBarDemo demo(o);
    // Pairs each view with the property it requires. The objects belong to the demo above, which
    // therefore has to stay alive through the loading.
    const std::map<QString, QVariantMap> views = {
        {QStringLiteral("ChatInputToolbarView"), {{QStringLiteral("toolbar"), QVariant::fromValue(demo.toolbar())}}},
        {QStringLiteral("EmojiPanelView"), {{QStringLiteral("panel"), QVariant::fromValue(demo.emojiView())}}},
        {QStringLiteral("MoreMenuPanelView"), {{QStringLiteral("panel"), QVariant::fromValue(demo.moreView())}}},
        {QStringLiteral("ChatReplyBarView"), {{QStringLiteral("reply"), QVariant::fromValue(demo.replyView())}}},
    };
    testsupport::expectEveryViewLoads(QStringLiteral(IMCLIENT_SOURCE_DIR "/src/chat/input"), QStringLiteral("IMClient.Chat"), views,
                                      nullptr);
    // The demo page the input bar's tests show it on.
    testsupport::QmlHarness page;
    EXPECT_TRUE(page.load(testsupport::QmlHarness::moduleUrl(QStringLiteral("InputBarDemoView"), QStringLiteral("IMClient.ChatDemos")),
                          {{QStringLiteral("demo"), QVariant::fromValue(&demo)}}));
    EXPECT_EQ(page.warnings(), QStringList());
    // The composer's view lives beside the message list's.
    ChatComposerTextView composer;
    testsupport::QmlHarness single;
    EXPECT_TRUE(single.load(testsupport::QmlHarness::moduleUrl(QStringLiteral("ComposerTextArea"), QStringLiteral("IMClient.Chat")),
                            {{QStringLiteral("composer"), QVariant::fromValue(&composer)}}));
    EXPECT_EQ(single.warnings(), QStringList());
}

TEST_F(InputBar, TheComposerTakingTheFocusCountsAsTheKeyboardShowing) {
    open();
    // Watches the real window's input method in place of the hand-driven source that the other
    // tests use.
    InputMethodKeyboardSource source(&h.window());
    QList<QRectF> shown, hidden;
    QObject::connect(&source, &KeyboardSource::keyboardWillShow, [&](const QRectF& r) { shown.append(r); });
    QObject::connect(&source, &KeyboardSource::keyboardDidHide, [&](const QRectF& r) { hidden.append(r); });
    // Selected before the source is observed, so that the deselection below can come from the
    // keyboard event.
    content()->setEmojiSelected(true);
    content()->observeKeyboard(&source);
    focusComposer();
    // No keyboard is drawn, so the rectangle lies at the bottom edge with height 0. The signal is
    // still sent, and the toolbar reacts to it as to a visible keyboard.
    EXPECT_EQ(shown, QList<QRectF>{QRectF(0, 667, 375, 0)});
    EXPECT_FALSE(content()->emojiSelected());
    // Any other item that takes the focus would do; the composer losing it is what is reported as
    // the keyboard hiding.
    item(QStringLiteral("emojiToggle"))->forceActiveFocus();
    h.settle();
    EXPECT_EQ(hidden, QList<QRectF>{QRectF(0, 667, 375, 0)});
}

}  // namespace
