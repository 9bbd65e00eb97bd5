// The one-to-one chat screen's view on a navigation stack: the long-press menu drawn as a grid at
// the pressed bubble, an entry tapped through its item (copy: the menu goes, the toast shows in
// the middle); the red-packet card drawn over the chat and its open button reaching the request.
// Screenshots of both in Chinese and English.
#include "TalkMenuFakes.h"

#include "chat/stickers/StickerSets.h"
#include "support/QmlHarness.h"
#include "support/QmlNavigation.h"

#include <QClipboard>
#include <QDir>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QQuickItem>

using namespace talktest;

namespace {

// Each test runs once per language listed at the bottom of the file. openView() puts the sample
// chat on the navigation stack and loads the QML view over it. The test then finds items by object
// name, clicks them, and moves the fake clock by hand. It calls settle() before looking at items,
// so that the scene has caught up with the controllers.
class TalkMenuView : public TalkMenuFixture, public ::testing::WithParamInterface<const char*> {
protected:
    // The empty sticker list is written before the reload, because the shared manager belongs to
    // the process and not to one test; the other way round it would not read the file just
    // written.
    TalkMenuView() {
        MLXLanguageManager::setUserLanguage(QString::fromLatin1(GetParam()));
        chat::StickerSetFile::writeDataArr({});
        chat::StickerDataManager::sharedInstance().reload();
        QDir().mkpath(QStringLiteral(SCREENSHOT_DIR));
    }
    // The harness has to go first: its view was loaded from the raw pointer stack.nav.get(), so
    // the QML items must be gone before the controllers behind them.
    ~TalkMenuView() override {
        h.reset();
        stack.nav.reset();
    }

    ChatMessageList sample() {
        const bool zh = QString::fromLatin1(GetParam()) == u"zh-Hans";
        const QStringList texts = zh ? QStringList{QStringLiteral("周末去爬山吗？[微笑]"),  // not-ui-text: sample data
                                                   QStringLiteral("好啊，几点出发？"),  // not-ui-text: sample data
                                                   QStringLiteral("早上八点，地铁站见"),  // not-ui-text: sample data
                                                   QStringLiteral("记得带外套，山上风大")}  // not-ui-text: sample data
                                     : QStringList{QStringLiteral("Hiking this weekend? [微笑]"),
                                                   QStringLiteral("Sure, when do we leave?"),
                                                   QStringLiteral("Eight in the morning, at the station."),
                                                   QStringLiteral("Bring a jacket, it is windy up there.")};
        ChatMessageList list;
        for (int i = 0; i < texts.size(); ++i) {
            // Odd rows are mine and the ages fall by 10 s a row, so the list is in time order. t3
            // is mine and 60000 - 3 * 10000 = 30000 ms old, recent enough to still offer recall.
            auto m = menuMessage(QStringLiteral("t%1").arg(i), 5, i % 2 == 1, now(), 60000 - i * 10000);
            m->txt = texts[i];
            list << m;
        }
        auto red = menuMessage(QStringLiteral("r"), 7, false, now(), 5000);
        red->redId = 42;
        red->redPackType = 1;
        red->txt = zh ? QStringLiteral("恭喜发财，大吉大利") : QStringLiteral("Best wishes");  // not-ui-text: sample data
        list << red;
        return list;
    }
    // Returns void because ASSERT_TRUE leaves its function with a bare return.
    void openView() {
        open(sample());
        screen->setTitle(QStringLiteral("Demo Two"));
        h = std::make_unique<testsupport::QmlHarness>();
        ASSERT_TRUE(testsupport::loadNavigationView(*h, stack.nav.get())) << h->warnings().join('\n').toStdString();
        h->settle();
    }
    void grab(const QString& name) {
        EXPECT_TRUE(h->grabToFile(QStringLiteral(SCREENSHOT_DIR "/%1-%2.png").arg(name, QLatin1String(GetParam()))));
    }
    // Gives null for an item that is absent as well as for a hidden one, so a check that something
    // has gone holds whether QML destroys it or only hides it.
    QQuickItem* visibleItem(const QString& name) {
        QQuickItem* item = h->find(name);
        return item && item->isVisible() ? item : nullptr;
    }

    std::unique_ptr<testsupport::QmlHarness> h;
};

TEST_P(TalkMenuView, TheMenuIsAGridAtThePressedBubbleAndItsEntriesAreTapped) {
    openView();
    screen->listModel()->longPressCell(rowOf(QStringLiteral("t3")));  // my own recent text
    h->settle();
    QQuickItem* menu = visibleItem(QStringLiteral("messageMenu"));
    ASSERT_TRUE(menu);
    // Item 3 is the fourth entry. An own recent text has copy, forward, recall and reply; without
    // recall the indexes would end at 2.
    EXPECT_TRUE(visibleItem(QStringLiteral("messageMenuItem3")));
    // Right above (or below) the bubble it was opened on.
    QQuickItem* list = h->find(QStringLiteral("messageList"));
    ASSERT_TRUE(list);
    QQuickItem* cell = h->find(QStringLiteral("messageCell_t3"));
    ASSERT_TRUE(cell);
    // Cell and menu have different parents, so both boxes are mapped to the scene before their
    // edges are compared.
    const QRectF cellBox = cell->mapRectToScene(QRectF(0, 0, cell->width(), cell->height()));
    const QRectF menuBox = menu->mapRectToScene(QRectF(0, 0, menu->width(), menu->height()));
    // Fails for a menu that sticks out past the bubble at both ends; the 1 allows for rounding.
    EXPECT_TRUE(menuBox.bottom() <= cellBox.bottom() + 1 || menuBox.top() >= cellBox.top() - 1);
    // The smaller gap between facing edges counts. With a cell from 400 to 460, a menu ending at
    // 390 has a gap of 10, below the limit of 60 + 20.
    EXPECT_LT(std::min(std::abs(menuBox.bottom() - cellBox.top()), std::abs(menuBox.top() - cellBox.bottom())),
              cellBox.height() + 20);
    grab(QStringLiteral("talk-menu"));

    // The clipboard is shared by the whole process, so it is emptied to keep an earlier test's
    // text from satisfying the comparison below.
    QGuiApplication::clipboard()->setText(QString());
    ASSERT_TRUE(h->click(QStringLiteral("messageMenuItem0")));  // copy
    h->settle();
    EXPECT_FALSE(screen->isMenuVisible());
    EXPECT_FALSE(visibleItem(QStringLiteral("messageMenu")));
    clock->advance(400);
    h->settle();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), screen->listModel()->messageAt(rowOf(QStringLiteral("t3")))->txt);
    EXPECT_TRUE(visibleItem(QStringLiteral("screenToast")));
    clock->advance(1000);
    h->settle();
    EXPECT_FALSE(visibleItem(QStringLiteral("screenToast")));
    EXPECT_EQ(h->warnings(), QStringList());
}

TEST_P(TalkMenuView, TheRedPacketCardShowsOverTheChatAndItsButtonOpensThePacket) {
    openView();
    ASSERT_TRUE(h->click(QStringLiteral("redPacketView")));  // through the cell's own tap area
    h->settle();
    // The fake keeps the request and its callback; the test plays the server by calling the
    // callback with a record whose packet can still be received.
    ASSERT_EQ(services->redChecks.size(), 1u);
    const QVariantMap record{{"status", 0}, {"type", 1}, {"redid", 42}, {"fromNickname", QStringLiteral("Demo Two")}};
    services->redChecks[0].second(QVariant(QVariantMap{{"isReceive", true}, {"redRecord", record}}));
    testsupport::drainMainQueue();
    h->settle();
    ASSERT_TRUE(visibleItem(QStringLiteral("hongCard")));
    // The sender's avatar drawn (the provider answers asynchronously).
    QQuickItem* avatar = h->find(QStringLiteral("hongCardAvatar"));
    ASSERT_TRUE(avatar);
    QQuickItem* picture = nullptr;
    for (QQuickItem* child : avatar->childItems())
        if (child->objectName() == u"avatarPicture") picture = child;
    ASSERT_TRUE(picture);
    // Settling inside the condition lets the scene take up the picture while the wait goes on.
    EXPECT_TRUE(testsupport::waitUntil([&] {
        h->settle();
        return picture->property("status").toInt() == 1;  // Image.Ready
    }));
    h->settle();
    grab(QStringLiteral("talk-red-card"));
    ASSERT_TRUE(h->click(QStringLiteral("hongCardOpen")));
    EXPECT_EQ(services->redOpens.size(), 1u);
    EXPECT_EQ(h->warnings(), QStringList());
}

TEST_P(TalkMenuView, ATapOnTheListBesideTheRowsClosesThePanelAndABubbleTapStillReachesItsBubble) {
    openView();
    screen->toggleBottomBoxWith(3);
    h->settle();
    ASSERT_EQ(screen->bottomBoxContentViewState(), 3);
    QQuickItem* list = h->find(QStringLiteral("messageList"));
    ASSERT_TRUE(list);
    const QPointF below = list->mapToScene(QPointF(list->width() / 2, list->height() - 12));
    // No named item lies at this point, so the click is sent to the window by hand. Qt reports the
    // buttons held after the event: left for the press, none for the release.
    for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        QMouseEvent event(type, below, below, h->window().mapToGlobal(below), Qt::LeftButton,
                          type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&h->window(), &event);
    }
    h->settle();
    clock->advance(300);
    h->settle();
    EXPECT_EQ(screen->bottomBoxContentViewState(), 0);

    // The same panel is opened again to show that one tap does both jobs: it starts the packet
    // check and closes the panel.
    screen->toggleBottomBoxWith(3);
    ASSERT_TRUE(h->click(QStringLiteral("redPacketView")));
    EXPECT_EQ(services->redChecks.size(), 1u);
    clock->advance(300);
    EXPECT_EQ(screen->bottomBoxContentViewState(), 0);
    EXPECT_EQ(h->warnings(), QStringList());
}

// The suffix drops the hyphen of "zh-Hans" because GoogleTest accepts only letters, digits and
// underscores in parameter names.
INSTANTIATE_TEST_SUITE_P(Languages, TalkMenuView, ::testing::Values("zh-Hans", "en"),
                         [](const auto& info) { return std::string(info.param) == "en" ? "en" : "zhHans"; });

}  // namespace
