#pragma once
// A simple form of the friend circle, apart from the timeline: "朋友圈" listing ten built-in
// sample posts with three sample comments each, and a page for writing one comment. On loading the
// page asks for the first page of posts (100) and keeps the entries in a list of its own, while it
// goes on showing the samples. Registered with the screen factory; nothing opens it.

#include "shell/navigation/BaseViewController.h"
#include "shell/routes/MomentsRoutes.h"
#include "shell/services/MomentsService.h"

#include <QQmlEngine>
#include <QVariantList>

namespace moments {

class FriendCircleViewController : public BaseViewController {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made in C++")
    Q_PROPERTY(QVariantList dataArray READ dataArray CONSTANT)
    Q_PROPERTY(double cellHeight READ cellHeight CONSTANT)
    Q_PROPERTY(double messageHeight READ messageHeight CONSTANT)
    Q_PROPERTY(double commentHeight READ commentHeight CONSTANT)

public:
    explicit FriendCircleViewController(QObject* parent = nullptr);

    // The ten samples: {message, comments: [text, ...]}.
    QVariantList dataArray() const;
    // Every row is as high as the last sample measured (message + comments, 14 points at 200).
    double cellHeight() const;
    double messageHeight() const;
    double commentHeight() const;
    const QList<PostPtr>& friendCircleList() const { return friendCircleList_; }

    void viewDidLoad() override;
    void initData();

private:
    std::shared_ptr<MomentsService> service_;
    QList<PostPtr> friendCircleList_;
    int pageIndex_ = 1;
};

// The comment page: a box with the placeholder "说点什么吧！" and "发表", which sends the text
// (never a blank one, nor the placeholder), then hands the reply to the opener and closes.
class CommentViewController : public BaseViewController {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made in C++")
    Q_PROPERTY(QString placeholder READ placeholder CONSTANT)

public:
    explicit CommentViewController(Routes::FriendCircleCommentArgs args, QObject* parent = nullptr);

    QString placeholder() const;
    // The text view's text as the page holds it.
    Q_INVOKABLE void setText(const QString& text) { text_ = text; }
    void publish();

private:
    Routes::FriendCircleCommentArgs args_;
    QString text_;
    bool sending_ = false;
};

}  // namespace moments
