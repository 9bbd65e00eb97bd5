#pragma once
// The first step of a mass message, "选择收信人": the friend page (the contacts' broadcast friend
// picker) and the group page side by side under a two-title switch, the total of both choices on
// "下一步", which opens the composer with the chosen friends and groups. Each page loads the first
// time it is shown: the friend page at once, the group page when the user first turns to it.

#include "chatextras/masssend/QunSelectViewController.h"
#include "shell/navigation/BaseViewController.h"
#include "storage/RosterElementEntity.h"

#include <QPointer>
#include <optional>

namespace chatextras {

class AllSendViewController : public BaseViewController {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made in C++")
    Q_PROPERTY(BaseViewController* friendPage READ friendPage NOTIFY pagesChanged)
    Q_PROPERTY(QunSelectViewController* groupPage READ groupPage NOTIFY pagesChanged)
    Q_PROPERTY(int currentPage READ currentPage NOTIFY currentPageChanged)
    Q_PROPERTY(QString nextTitle READ nextTitle NOTIFY countChanged)

public:
    explicit AllSendViewController(QObject* parent = nullptr);

    BaseViewController* friendPage() const { return friendPage_; }
    // Null until the group page is first shown.
    QunSelectViewController* groupPage() const { return groupShown_ ? groupPage_.data() : nullptr; }
    int currentPage() const { return currentPage_; }
    // "下一步", with the number of chosen friends and groups when there are any.
    QString nextTitle() const;
    const std::optional<QList<RosterElementEntityPtr>>& selectArr() const { return selectArr_; }
    const std::optional<QList<GroupEntityPtr>>& selectArr1() const { return selectArr1_; }

    void viewDidLoad() override;

    // A title of the switch, or a swipe that came to rest on a page.
    Q_INVOKABLE void showVc(int index);
    Q_INVOKABLE void nextAction();

signals:
    void pagesChanged();
    void currentPageChanged();
    void countChanged();

private:
    QPointer<BaseViewController> friendPage_;
    QPointer<QunSelectViewController> groupPage_;
    bool groupShown_ = false;
    int currentPage_ = 0;
    std::optional<QList<RosterElementEntityPtr>> selectArr_;
    std::optional<QList<GroupEntityPtr>> selectArr1_;
};

}  // namespace chatextras
