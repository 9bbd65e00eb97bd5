/*
 * Gives tests manual control over the sticker screens' asynchronous store calls: a call is logged
 * and its completion queued, and the test later releases the oldest one through answer() or
 * answerFlag(), so it decides when results arrive and whether they succeed. The fixture registers
 * both fakes with the stack before a screen exists, and show() then builds the screen from its
 * route. Store and stack write to one shared log, so their calls form a single sequence. The
 * helpers at the end build numbered lists to answer with.
 */
#pragma once
// The sticker store's services for its screens' tests: a StickerStoreService that records every
// call and keeps its completions for the test to answer, a picker that hands over the picture
// the test chose, and the fixture: Chinese as the device language, a fake clock, a window whose
// toasts the tests read, and the screens on a stack with both fakes and an image loader that
// records the addresses it is asked for (or, for tests against the local server, the real one).

#include "chatextras/ChatExtrasScreens.h"
#include "chatextras/stickers/StickerPickerService.h"
#include "chatextras/stickers/StickerStoreService.h"
#include "foundation/MLXLanguageManager.h"
#include "foundation/Timer.h"
#include "shell/navigation/NavigationController.h"
#include "shell/navigation/ViewControllerFactory.h"
#include "support/CallLog.h"
#include "support/FakeClock.h"
#include "support/ScreenStack.h"
#include "support/TestSupport.h"
#include "support/Wait.h"
#include "ui/Toast.h"
#include "ui/UIWindow.h"

#include <QHash>
#include <QImage>
#include <QPointer>
#include <gtest/gtest.h>

namespace stickertest {

using namespace chatextras;

// hasSet() and preparePicture() return at once from fields the test sets; the other overrides
// finish only when the test runs the completion they left here.
class FakeStickerStore : public StickerStoreService {
public:
    // StickerScreensTest replaces this with the stack's own log, so a test that keeps a copy of
    // the pointer must take it after the fixture is built.
    std::shared_ptr<testsupport::CallLog> log = std::make_shared<testsupport::CallLog>();
    QSet<QString> filedSets;                    // what hasSet() finds in the sticker file
    // Set it to std::nullopt to have preparePicture() return no file name.
    std::optional<QString> prepared = QStringLiteral("abc.jpg");  // preparePicture's answer

    // The completions still open, by operation, oldest first.
    QList<ListDone<FavouriteSticker>> favouriteLists;
    QList<ListDone<StickerSection>> sectionLists;
    QList<ListDone<StickerSetSummary>> setLists;
    QList<ListDone<SetSticker>> memberLists;
    // These completions take two bools, which neither answer() nor answerFlag() can pass, so a
    // test takes one from the list and calls it itself.
    QList<std::function<void(bool, bool)>> toggles;
    QHash<QString, QList<Done>> flags;  // delFavorite, addFavorite, uploaded, added

    // Counts the calls made, whether or not they have been answered.
    int count(const QString& op) const { return int(log->callsOf(op).size()); }
    // Returns false when nothing is open under `op`, so a test can assert that the screen really
    // asked. A name that was never used gives the same result, because flags[op] creates an empty
    // list for it.
    bool answerFlag(const QString& op, bool ok) {
        auto& list = flags[op];
        if (list.isEmpty()) return false;
        // The completion leaves the list before it runs, since it may make the same call again and
        // append a new entry. `list` is not touched afterwards: a new key added by the callback
        // could rehash the table and invalidate the reference.
        Done done = list.takeFirst();
        if (done) done(ok);
        return true;
    }
    template <class T>
    static bool answer(QList<ListDone<T>>& open, bool ok, const QList<T>& items = {}) {
        // T comes from the list passed in, as in answer(store_->sectionLists, true, items).
        // Leaving out `items` delivers an empty list, which suits both a failure and an empty
        // result.
        if (open.isEmpty()) return false;
        auto done = open.takeFirst();
        if (done) done(ok, items);
        return true;
    }

    void favoriteList(ListDone<FavouriteSticker> done) override {
        log->record(QStringLiteral("favoriteList"));
        favouriteLists.append(std::move(done));
    }
    void delFavorite(qint64 id, Done done) override {
        log->record(QStringLiteral("delFavorite"), {{"id", id}});
        flags[QStringLiteral("delFavorite")].append(std::move(done));
    }
    void addFavorite(const QString& address, Done done) override {
        log->record(QStringLiteral("addFavorite"), {{"address", address}});
        flags[QStringLiteral("addFavorite")].append(std::move(done));
    }
    void sections(ListDone<StickerSection> done) override {
        log->record(QStringLiteral("sections"));
        sectionLists.append(std::move(done));
    }
    // Both kinds wait in the one setLists queue, in the order they were asked for; the logged
    // "kind" tells which request an entry belongs to.
    void sets(SetKind kind, ListDone<StickerSetSummary> done) override {
        log->record(QStringLiteral("sets"), {{"kind", kind == SetKind::Hot ? "hot" : "new"}});
        setLists.append(std::move(done));
    }
    void setMembers(const QString& setId, ListDone<SetSticker> done) override {
        log->record(QStringLiteral("setMembers"), {{"setId", setId}});
        memberLists.append(std::move(done));
    }
    // Answering a toggle does not change filedSets. A test that expects hasSet() to follow must
    // edit that field itself.
    void toggleSet(const QString& setId, std::function<void(bool, bool)> done) override {
        log->record(QStringLiteral("toggleSet"), {{"setId", setId}});
        toggles.append(std::move(done));
    }
    bool hasSet(const QString& setId) const override { return filedSets.contains(setId); }
    std::optional<QString> preparePicture(const QImage& image) override {
        // Only the size is logged, so a test can check the scaling or cropping of the picture but
        // not its pixels.
        log->record(QStringLiteral("preparePicture"), {{"size", image.size()}});
        return prepared;
    }
    // One upload opens two completions under separate keys. Answering "uploaded" leaves "added"
    // waiting, and if a second upload follows, answerFlag("added", ...) still reaches the first
    // upload's completion first.
    void uploadFavourite(const QString& fileName, Done uploaded, Done added) override {
        log->record(QStringLiteral("uploadFavourite"), {{"fileName", fileName}});
        flags[QStringLiteral("uploaded")].append(std::move(uploaded));
        flags[QStringLiteral("added")].append(std::move(added));
    }
};

// takeAlbum() hands over `picture` at once (a null picture: none chosen); `cancel` hands nothing.
class FakePicker : public StickerPickerService {
public:
    QImage picture;
    bool cancel = false;
    // Counts each album request, cancelled ones included.
    int albums = 0;

    // The wrapper keeps a plain pointer to this picker, so the picker must outlive it.
    std::unique_ptr<MLImagePickerWrapper> picker(BaseViewController* screen, MLImagePickerCompleteDelegate* delegate) override {
        return std::make_unique<Wrapper>(this, screen, delegate);
    }

private:
    class Wrapper : public MLImagePickerWrapper {
    public:
        Wrapper(FakePicker* owner, BaseViewController* screen, MLImagePickerCompleteDelegate* delegate)
            : owner_(owner), screen_(screen), delegate_(delegate) {}
        void takePhoto() override {}
        void takeVideo() override {}
        // The delegate is called before takeAlbum() returns, so a test sees the result without
        // waiting.
        void takeAlbum(int) override {
            ++owner_->albums;
            // screen_ turns null when the screen is destroyed, and then nothing is delivered. The
            // delegate is a plain pointer without such a check, so it must live as long as the
            // screen.
            if (!owner_->cancel && screen_) delegate_->processImagePickerComplete(owner_->picture, kTagAlbum);
        }
        void takeAlbumVideo() override {}
        void setAllowPickingGif(bool) override {}
        bool allowPickingGif() const override { return false; }
        bool enableCrop() const override { return true; }

    private:
        FakePicker* owner_;
        QPointer<BaseViewController> screen_;
        MLImagePickerCompleteDelegate* delegate_;
    };
};

class StickerScreensTest : public ::testing::Test {
protected:
    // The members, routes_ among them, are constructed before this body runs, so install()
    // registers its routes within the scope of this test. The fake clock becomes the default timer
    // factory before the window is made.
    StickerScreensTest() : clock_(std::make_shared<testsupport::FakeClock>()) {
        MLXLanguage::setSystemPreferredLanguagesForTesting({QStringLiteral("zh-Hans-CN")});
        TimerFactory::setDefaultFactory(clock_);
        window_ = std::make_unique<UIWindow>(clock_);
        UIWindow::setKeyWindow(window_.get());
        stack_.window = window_.get();
        stack_.timers = clock_;
        store_->log = stack_.log;
        stack_.services.set<StickerStoreService>(store_);
        stack_.services.set<StickerPickerService>(picker_);
        chatextras::install();
    }
    ~StickerScreensTest() override {
        // The screens go first: the stack holds a plain pointer to the window, and the image
        // loader given to the screens writes to this fixture's loaded_. The key window is then
        // cleared before the window itself is freed.
        stack_.nav.reset();
        UIWindow::setKeyWindow(nullptr);
        window_.reset();
        // The timer factory and the languages are static state that outlives the fixture, so they
        // are put back for the next test.
        TimerFactory::setDefaultFactory(nullptr);
        MLXLanguage::setSystemPreferredLanguagesForTesting({});
        MLXLanguageManager::resetSystemLanguage();
    }

    // The screen of the route on the stack, shown, with the recording image loader.
    template <class Screen, class R>
    Screen* show(const typename R::Args& args = {}) {
        // The cast gives null when the route made some other class. The failure is then recorded
        // and null returned, so callers should check the result before using it.
        auto* screen = qobject_cast<Screen*>(ViewControllerFactory::create<R>(args, environment()));
        EXPECT_TRUE(screen) << "the route opened a placeholder";
        if (!screen) return nullptr;
        stack_.build(screen);
        stack_.nav->setEnvironment(environment());
        stack_.nav->setShown(true);
        return screen;
    }
    ScreenEnvironment environment() {
        ScreenEnvironment env = stack_.environment();
        if (realImages_) return env;  // the image cache, else a download
        // Answers inside the call with the same 8 by 8 red picture for any address, so pictures
        // neither fail nor arrive late here.
        env.loadImage = [this](const QString& url, std::function<void(const QImage&)> done) {
            loaded_ << url;
            QImage picture(8, 8, QImage::Format_ARGB32);
            picture.fill(Qt::red);
            if (done) done(picture);
        };
        return env;
    }
    QStringList toasts() const { return window_->toast()->texts(); }

    ViewControllerFactory::ScopedRoutes routes_{ViewControllerFactory::ScopedRoutes::Empty};
    testsupport::ScopedDataDir dir_;
    std::shared_ptr<testsupport::FakeClock> clock_;
    std::unique_ptr<UIWindow> window_;
    testsupport::ScreenStack stack_;
    std::shared_ptr<FakeStickerStore> store_ = std::make_shared<FakeStickerStore>();
    std::shared_ptr<FakePicker> picker_ = std::make_shared<FakePicker>();
    // Kept in request order with repeats, so a picture asked for twice appears twice.
    QStringList loaded_;  // the addresses the screens asked the image loader for
    // environment() reads this when it is called, so set it before show().
    bool realImages_ = false;  // true: pictures come from their addresses
};

// The picture's file name follows the id: favourites({7}) gives one entry with id 7 and 7.png.
inline QList<FavouriteSticker> favourites(std::initializer_list<qint64> ids) {
    QList<FavouriteSticker> out;
    for (qint64 id : ids) out.append({id, QStringLiteral("http://127.0.0.1/f/%1.png").arg(id)});
    return out;
}

// Numbering starts at 1: summaries(2) gives "1" with "s1" and "2" with "s2". Zero gives an empty
// list.
inline QList<StickerSetSummary> summaries(int n, const QString& prefix = QStringLiteral("s")) {
    QList<StickerSetSummary> out;
    for (int i = 1; i <= n; ++i)
        out.append({QString::number(i), prefix + QString::number(i), QStringLiteral("http://127.0.0.1/c/%1.png").arg(i)});
    return out;
}

}  // namespace stickertest
