/*
 * Holds two screens: a friend-circle page that shows fixed samples, and a screen that sends one
 * comment. The first measures its sample texts for the view's heights and fetches the published
 * posts into a list that its sample data does not draw on. The second checks the typed text, sends
 * it through MomentsService, hands the reply to the opener's callback and closes. Both look the
 * service up in the context and do nothing without it.
 */
#include "moments/simple/FriendCircleViewController.h"

#include "foundation/CustomFontSizeTool.h"
#include "foundation/Log.h"
#include "foundation/MLXLanguageManager.h"
#include "moments/timeline/PostCellPresenter.h"
#include "shell/navigation/NavigationController.h"
#include "shell/navigation/NavigationItem.h"

namespace moments {

namespace {
// The built-in samples, shown as they are.
const char kSampleMessage[] = "啦啦－－－－卡卡啊的框架都是借口1111111";  // not-ui-text: a fixed sample
const char* const kSampleComments[] = {"好久啊手机---评论1",    // not-ui-text: a fixed sample
                                       "你就是个坑货---评论2",  // not-ui-text: a fixed sample
                                       "你就是个坑货---评论3"}; // not-ui-text: a fixed sample
// Height of the text in the 14-point system font, wrapped at a width of 200 and capped at 1000.
// The height methods below share it, so a change of font or width here moves them all.
double measured(const char* text) {
    return std::min(1000.0, TextMetrics::height(QString::fromUtf8(text), UIFont::systemFontOfSize(14), 200));
}
}  // namespace

FriendCircleViewController::FriendCircleViewController(QObject* parent)
    : BaseViewController(QStringLiteral("FriendCircleView"), QStringLiteral("Moments"), parent) {
    setTitle(mlxTr(QStringLiteral("朋友圈")));
}

QVariantList FriendCircleViewController::dataArray() const {
    QVariantList comments;
    for (const char* c : kSampleComments) comments.append(QString::fromUtf8(c));
    QVariantList out;
    // Ten equal entries, each with the same message and the same three comments.
    for (int i = 0; i < 10; ++i) out.append(QVariantMap{{"message", QString::fromUtf8(kSampleMessage)}, {"comments", comments}});
    return out;
}

double FriendCircleViewController::messageHeight() const { return measured(kSampleMessage); }

// The third sample stands for a comment row's height. cellHeight() does not use this value; it
// measures each sample itself and leaves out the 0.001.
double FriendCircleViewController::commentHeight() const { return measured(kSampleComments[2]) + 0.001; }

double FriendCircleViewController::cellHeight() const {
    double sum = 0;
    // If the message measured 34 and each of the three comments 17, the cell would be 34 + 51 = 85
    // high.
    for (const char* c : kSampleComments) sum += measured(c);
    return messageHeight() + sum;
}

void FriendCircleViewController::viewDidLoad() {
    // Must come before initData(), which returns at once when there is no service.
    service_ = context().service<MomentsService>();
    initData();
}

void FriendCircleViewController::initData() {
    if (!service_) return;
    pageIndex_ = 1;
    service_->releaseList(pageIndex_, 100, whileAlive([this](std::optional<QList<PostPtr>> posts) {
        // A failed query is logged as -1, which keeps it apart from an empty list, logged as 0.
        IMLOG(QStringLiteral("查询用户朋友圈发布列表接口 = %1").arg(posts ? posts->size() : -1));
        // The entries are kept; the page goes on showing its samples.
        if (posts && !posts->isEmpty()) friendCircleList_.append(*posts);
    }));
}

CommentViewController::CommentViewController(Routes::FriendCircleCommentArgs args, QObject* parent)
    : BaseViewController(QStringLiteral("CommentView"), QStringLiteral("Moments"), parent), args_(std::move(args)) {
    setTitle(mlxTr(QStringLiteral("评论")));
    navigationItem()->addRightItem(QStringLiteral("publishButton"), MLX_KEY(QStringLiteral("发表")), [this] { publish(); });
}

QString CommentViewController::placeholder() const { return mlxTr(QStringLiteral("说点什么吧！")); }

void CommentViewController::publish() {
    IMLOG(QStringLiteral("commentContent = %1").arg(text_));
    IMLOG(QStringLiteral("dynamicId = %1").arg(args_.dynamicId));
    IMLOG(QStringLiteral("userUid = %1").arg(args_.userUid));
    IMLOG(QStringLiteral("toUserUId = %1").arg(args_.toUserUId));
    // Nothing typed (or only the placeholder, or spaces) is not sent.
    const QString text = text_.trimmed() == placeholder() ? QString() : text_;
    const auto service = context().service<MomentsService>();
    // A second press is dropped while a comment is on its way. Trimming serves only the checks: a
    // text with spaces around it is sent with them.
    if (sending_ || !service || text.trimmed().isEmpty()) return;
    sending_ = true;
    // toLongLong() yields 0 when the user id is empty or not a number, and the comment is then
    // sent with 0.
    service->commentOn(args_.dynamicId, args_.toUserUId.toLongLong(), text,
                       whileAlive([this](std::optional<PostPresentationComment> reply) {
                           sending_ = false;
                           IMLOG(QStringLiteral("评论 = %1").arg(reply ? reply->identifier : QStringLiteral("(null)")));
                           // Called after a failure too, then with an empty reply, so the opener
                           // has to test it before use.
                           if (args_.commentedHandle) args_.commentedHandle(reply);
                           // Closes after a failure too.
                           if (NavigationController* nav = navigationController()) nav->popViewControllerAnimated(true);
                       }));
}

}  // namespace moments
