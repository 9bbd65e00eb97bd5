// The friend-circle timeline as the user feels it: the local server seeded with 200 posts of
// demo1 and demo2 (0 to 9 pictures each, served by the server), the real timeline screen
// (controller, row model, QML view, the picture provider decoding at the size shown; offscreen,
// software rendering) opened to its first rendered frame with the first page, then scrolled to
// the end, paging in as the user reaches the bottom.
//
// The page replies come through the real REST client signed in as demo1 (a small service over
// it: the signed-in account's engine is not needed for reading the circle).
//
// Counters: first_screen_ms (goal < 100), frame_median_ms and frame_worst_ms while scrolling
// (goal: worst < 16; each step moves the list by 120 points and draws the frame; the turns that
// bring a page or a picture are counted in the step they land in), rss_before_mb and
// rss_after_mb (the client's resident memory before opening and after the end), posts_shown,
// pictures_decoded (at the size shown) and pictures_downloaded. IMBENCH_MOMENTS_POSTS overrides
// the 200 posts; IMBENCH_DEVSERVER the server program.

#include "foundation/Log.h"
#include "moments/MomentsScreens.h"
#include "moments/timeline/CircleFriendsViewController.h"
#include "server/ClientConfig.h"
#include "server/HttpServiceManager.h"
#include "server/IPServer.h"
#include "server/QX_HttpRestHelper.h"
#include "server/SharedContext.h"
#include "server/ToastWindow.h"
#include "shell/app/AvatarSource.h"
#include "shell/navigation/NavigationController.h"
#include "shell/navigation/PlaceholderViewController.h"
#include "shell/services/MomentsService.h"
#include "shell/services/ServiceRegistry.h"
#include "storage/IMLoginUser.h"
#include "ui/PictureImageProvider.h"
#include "ui/UiModule.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdlib>
#include <vector>

namespace {

// Gives 0 when the status file or its VmRSS line is missing, so a counter of 0 means "not known"
// and not "no memory".
double rssMb() {
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly)) return 0;
    // The kernel gives the figure in kB after tabs and spaces: "VmRSS:   123456 kB" loses its
    // six-character label, is trimmed and cut at the space to "123456", and 123456 / 1024 gives
    // 120.56 MB.
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith("VmRSS:")) return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
    return 0;
}

// Replies, process output and QML work all arrive through this thread's event loop, so waiting
// means running that loop between looks at the condition. A condition that already holds returns
// at once without a turn. False means the time ran out; the limit is checked between turns, so one
// long handler can overrun it.
bool spinUntil(const std::function<bool()>& done, int ms = 20000) {
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > ms) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

// The REST helper needs a toast window to report to; these empty overrides let it report without
// drawing anything into the measured run.
struct QuietToasts : ToastWindow {
    void removeToast() override {}
    void showToastWarn(const QString&) override {}
    void showToastError(const QString&) override {}
};

// The REST side of demo1 without an account.
class BenchContext : public SharedContext {
public:
    // The body runs after all members are initialised, so the helper can be given the addresses of
    // toasts and manager here.
    BenchContext() { rest = std::make_unique<QX_HttpRestHelper>(&toasts, ip, &manager); }
    std::shared_ptr<IPServer> ipServer() override { return ip; }
    QX_HttpRestHelper* httpHelper() override { return rest.get(); }
    HttpServiceManager* httpManager() override { return &manager; }
    ToastWindow* window() override { return &toasts; }
    void setServerInfo(const std::optional<ServerConfigInfo>&) override {}
    void getConfigJson() override {}
    void appVersionUpdate() override {}

    std::shared_ptr<IPServer> ip = std::make_shared<IPServer>();
    // Null until the sign-in reply has come. BenchMoments reads it without a check, so the
    // timeline may be opened only once it is set.
    IMLoginUserPtr user;
    // The lambda looks the account up at each call instead of keeping a copy, so the manager, made
    // before the sign-in, sees the account as soon as it is there.
    HttpServiceManager manager{[this] { return user; }};
    QuietToasts toasts;
    // Declared last, so it is destroyed first, while the toasts and the manager it points to still
    // exist.
    std::unique_ptr<QX_HttpRestHelper> rest;
};

// The page loads of the timeline over the REST client; nothing else is used while scrolling.
class BenchMoments : public MomentsService {
public:
    // Keeps only a reference: the context must outlive the service. The benchmark makes the
    // context before its loop and the service inside it.
    explicit BenchMoments(BenchContext& c) : c_(c) {}
    DisposablePtr observePosts(PostObserver) override { return emptyDisposable(); }
    // A failed request passes nullopt on, which keeps it apart from a page without posts. The
    // reply lambda captures only done and not this, so a late reply does not touch the service.
    void releaseList(int pageIndex, int pageSize, std::function<void(std::optional<QList<PostPtr>>)> done) override {
        const QVariantMap params{{"userUid", c_.user->userUidText()}, {"pageIndex", pageIndex}, {"pageSize", pageSize}};
        c_.rest->apiFriendlistToServer(params, [done](const std::optional<QVariant>& reply) {
            if (!reply) return done(std::nullopt);
            done(MomentsService::postsFromReply(*reply, QString(), nullptr));
        });
    }
    // This and the other stubs with a callback answer before they return, so a caller is never
    // left waiting and no request goes to the server.
    void userPosts(const QString&, int, int, std::function<void(std::optional<QList<PostPtr>>)> done) override {
        done(QList<PostPtr>{});
    }
    void albumPictures(int, int, std::function<void(std::optional<QList<AlbumPicture>>)> done) override {
        done(QList<AlbumPicture>{});
    }
    void coverOf(const QString&, std::function<void(std::optional<QString>)> done) override { done(QString()); }
    void commentOn(const QString&, qint64, const QString&,
                   std::function<void(std::optional<PostPresentationComment>)> done) override {
        done(std::nullopt);
    }
    DisposablePtr observeForwardRequests(std::function<void()>) override { return emptyDisposable(); }
    void praise(const PostPtr&, std::function<void(bool)> done) override { done(false); }
    bool praiseInFlight(const PostPtr&) const override { return false; }
    void comment(const PostPtr&, const QString&, std::function<void(bool)> done) override { done(false); }
    void moreComments(const PostPtr&, std::function<void(bool)> done) override { done(false); }
    void deletePost(const PostPtr&, std::function<void(bool)> done) override { done(false); }
    void deleteComment(const PostPtr&, const QString&, std::function<void(bool)> done) override { done(false); }
    qint64 loginUid() const override { return c_.user->userUid.value_or(0); }
    QString backgroundPath() const override { return QString(); }
    void loadBackground(std::function<void(bool)> done) override { done(false); }
    void uploadBackground(const QImage&, std::function<void(bool)> done) override { done(false); }
    void changeBackground(const QString&, std::function<void(bool)> done) override { done(false); }

private:
    BenchContext& c_;
};

// Server start, sign-in and engine set-up come before the loop and stay out of the counters. Each
// step needs the one before: the server's address for the sign-in, the account for the page loads.
// Failures end the run through SkipWithError with the reason.
void BM_MomentsOpenAndScroll(benchmark::State& state) {
    const int posts = std::getenv("IMBENCH_MOMENTS_POSTS") ? std::atoi(std::getenv("IMBENCH_MOMENTS_POSTS")) : 200;
    QString program = QString::fromLocal8Bit(qgetenv("IMBENCH_DEVSERVER"));
    if (program.isEmpty()) program = QCoreApplication::applicationDirPath() + QStringLiteral("/../devserver/devserver");
    QTemporaryDir dir;
    // Declared after the folder, so on an early return the process is killed by its destructor
    // before the folder it writes to is removed.
    QProcess server;
    server.setProgram(program);
    server.setArguments({"--data", dir.filePath("server"), "--seed-demo", "--no-demo-history", "--seed-demo-moments",
                         QString::number(posts), "--test-endpoints", "--write-client-config", dir.filePath("imclient.conf")});
    server.start();
    QString httpBase;
    // The wait also ends when the process has exited, so a server that fails at once does not cost
    // the full 60 s. That is why the address is tested again after a successful wait.
    if (!spinUntil([&] {
            const QByteArray line = server.readAllStandardOutput();
            const int at = line.indexOf("http=");
            // Skips the five characters of "http=" and takes the text up to the next space;
            // trimmed() drops a line end when the address is last on its line.
            if (at >= 0) httpBase = QString::fromLatin1(line.mid(at + 5).split(' ').value(0).trimmed());
            return !httpBase.isEmpty() || server.state() == QProcess::NotRunning;
        }, 60000) || httpBase.isEmpty()) {
        state.SkipWithError("the local server did not start");
        return;
    }
    // Read with no further wait, so the server has to have written the file before it prints its
    // address.
    const auto config = ClientConfig::load(dir.filePath("imclient.conf"));
    if (!config.config) {
        state.SkipWithError("no client configuration");
        return;
    }
    ClientConfig::install(*config.config);
    qputenv("IMCLIENT_DATA_DIR", dir.filePath("client").toLocal8Bit());

    BenchContext context;
    context.ip->BASE_URL = httpBase;
    // Means that the reply has come, not that it was good: it is set on failure too, so that the
    // wait ends early. Success shows in context.user.
    bool signedIn = false;
    context.rest->post_interface(QStringLiteral("api/dev/session"), {{"account", "demo1"}}, [&](bool ok, const QVariant& data) {
        if (ok) {
            auto user = std::make_shared<IMLoginUser>();
            user->userUid = data.toMap().value("userUid").toLongLong();
            user->accessToken = data.toMap().value("accessToken").toString();
            context.user = user;
        }
        signedIn = true;
    });
    if (!spinUntil([&] { return signedIn; }) || !context.user) {
        state.SkipWithError("demo1 could not sign in");
        return;
    }

    moments::install();
    shell::installPictureSource();
    QQmlEngine engine;
    ui::setupEngine(engine);

    for (auto _ : state) {
        // Taken with the engine and the REST client already in memory, so the difference to
        // rss_after_mb is the screen's share and not theirs.
        const double rssBefore = rssMb();
        QQuickWindow window;
        window.resize(375, 667);
        window.show();

        // Started after the window is shown. From here on the time covers building the controller,
        // loading the QML, the round trip for the first page and drawing it.
        QElapsedTimer open;
        open.start();
        ScreenEnvironment env;
        auto registry = std::make_shared<ServiceRegistry>();
        registry->set<MomentsService>(std::make_shared<BenchMoments>(context));
        env.services = registry;
        NavigationController nav(new PlaceholderViewController(QStringLiteral("Root")));
        nav.setEnvironment(env);
        nav.setShown(true);
        auto* screen = new moments::CircleFriendsViewController();
        nav.pushViewController(screen, false);
        QQmlComponent component(&engine, QUrl(QStringLiteral("qrc:/qt/qml/IMClient/Moments/CircleFriendsView.qml")));
        // The controller is handed over as an initial property, so it is set before the view's
        // bindings are first evaluated. A component with errors gives null, which the cast below
        // passes on to the one error exit.
        QObject* object = component.isError() ? nullptr
                                              : component.createWithInitialProperties(
                                                    {{"controller", QVariant::fromValue(screen)}}, engine.rootContext());
        auto* root = qobject_cast<QQuickItem*>(object);
        if (!root) {
            state.SkipWithError(("the view did not load: " + component.errorString()).toStdString().c_str());
            return;
        }
        // This sets the visual parent only; the window does not own the item, hence the delete at
        // the end of the pass.
        root->setParentItem(window.contentItem());
        root->setSize(QSizeF(375, 667));
        if (!spinUntil([&] { return screen->rows()->rowCount() > 0 && !screen->refreshing(); })) {
            state.SkipWithError("the first page never came");
            return;
        }
        QCoreApplication::processEvents();
        // Renders the scene and reads it back before returning, so the time taken next includes
        // the drawing.
        window.grabWindow();
        const double firstScreen = double(open.nsecsElapsed()) / 1e6;

        auto* list = root->findChild<QQuickItem*>(QStringLiteral("postList"));
        std::vector<double> steps;
        double y = 0;
        // The bound only stops a list that never reports its end; normally the break below leaves
        // the loop.
        for (int guard = 0; guard < 100000; ++guard) {
            // Read anew at each step, because the content grows as pages arrive and the origin can
            // move.
            const double contentHeight = list->property("contentHeight").toDouble();
            const double originY = list->property("originY").toDouble();
            // The largest contentY: with origin 0, content 2000 and height 667 it is 1333.
            const double end = originY + contentHeight - list->height();
            // Being at the bottom is not enough: while more pages may come, the loop stays there
            // and goes on once the content has grown.
            if (y >= end && screen->noMoreData() && !screen->loadingMore()) break;
            QElapsedTimer step;
            step.start();
            // Stops at the end: from 1320 with an end of 1333, y becomes 1333 and not 1440.
            // Content shorter than the view makes the end negative, and the inner max then holds y
            // at the origin.
            y = std::min(y + 120, std::max(end, originY));
            list->setProperty("contentY", y);
            QCoreApplication::processEvents();
            window.grabWindow();
            // Recorded before the wait for a page below, so the time spent waiting for the server
            // is in no step.
            steps.push_back(double(step.nsecsElapsed()) / 1e6);
            // A page in flight arrives between steps, as it would while the finger moves on.
            if (screen->loadingMore()) spinUntil([&] { return !screen->loadingMore(); });
        }
        std::vector<double> sorted = steps;
        std::sort(sorted.begin(), sorted.end());
        state.counters["first_screen_ms"] = firstScreen;
        // With an even number of steps this is the upper of the two middle values: of four, the
        // third.
        state.counters["frame_median_ms"] = sorted.empty() ? 0 : sorted[sorted.size() / 2];
        state.counters["frame_worst_ms"] = sorted.empty() ? 0 : sorted.back();
        state.counters["frame_steps"] = double(steps.size());
        state.counters["posts_shown"] = screen->rows()->rowCount();
        // The picture counts come from a shared instance and are not reset here; the single
        // iteration keeps them to one pass.
        state.counters["pictures_decoded"] = ui::PictureImages::instance().decodes();
        state.counters["pictures_downloaded"] = ui::PictureImages::instance().downloads();
        state.counters["rss_before_mb"] = rssBefore;
        state.counters["rss_after_mb"] = rssMb();
        // Deleted while the controller it is bound to and the window still exist; both go out of
        // scope after it.
        delete object;
    }
    server.kill();
    // Waits for the process to be gone before the temporary folder is removed.
    server.waitForFinished();
}

}  // namespace

// Real time, because the server's work and the waits for it do not show in this process's CPU
// time. One iteration, as the counters are overwritten by each pass.
BENCHMARK(BM_MomentsOpenAndScroll)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

int main(int argc, char** argv) {
    // The platform is chosen while the application object is constructed, and the graphics API
    // must be set before the first window is made, so both come first.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    QGuiApplication app(argc, argv);
    Log::setEnabled(false);
    // Qt has already taken its own arguments out, and this call removes the benchmark's; whatever
    // is left is unknown and ends the program with 1.
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
