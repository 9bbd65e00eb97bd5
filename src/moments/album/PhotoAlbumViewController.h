#pragma once
// The pictures of the signed-in user's own posts by month: each month a date cell (year and month
// on the year's first month, else the month) beside the month's pictures, three to a row. Loaded
// again (first 120) each time the screen comes on; a tap shows the picture full screen, whose
// "转发" ("Kesa_VN") forwards the picture last opened here to a conversation. A button at the top
// opens the user's own posts.

#include "moments/album/AlbumLayout.h"
#include "shell/navigation/BaseViewController.h"
#include "shell/services/MomentsService.h"
#include "ui/RowListModel.h"

#include <QQmlEngine>
#include <optional>

namespace moments {

struct AlbumItemRow {
    QString id;
    QRectF frame;
    bool date = false;
    QString text;    // the date cell's
    QString source;  // a picture's provider address
    int section = 0;
    int item = 0;
};

class AlbumItemModel : public ui::RowListModel<AlbumItemRow> {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made in C++")

public:
    explicit AlbumItemModel(QObject* parent = nullptr);
};

class PhotoAlbumViewController : public BaseViewController {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made in C++")
    Q_PROPERTY(AlbumItemModel* items READ items CONSTANT)
    Q_PROPERTY(double contentHeight READ contentHeight NOTIFY layoutChanged)

public:
    static constexpr int kPageSize = 120;

    explicit PhotoAlbumViewController(QObject* parent = nullptr);
    ~PhotoAlbumViewController() override;

    AlbumItemModel* items() { return &items_; }
    double contentHeight() const { return frames_.contentHeight; }
    const QList<MomentsService::AlbumPicture>& imgVideoList() const { return imgVideoList_; }
    const QList<AlbumSection>& sections() const { return sections_; }
    const AlbumLayout::Frames& frames() const { return frames_; }
    // The picture a tap opened last: (section, item).
    std::optional<std::pair<int, int>> aindexPath() const { return aindexPath_; }

    void viewDidLoad() override;
    void viewWillAppear() override;

    void imgAndVideos();
    Q_INVOKABLE void tapItem(int section, int item);
    Q_INVOKABLE void openOwnPosts();
    // "Kesa_VN": forwards the picture last opened here; nothing when none was.
    void needPush();

signals:
    void layoutChanged();

private:
    void mbdata();
    int pictureAt(int section, int item) const;

    std::shared_ptr<MomentsService> service_;
    AlbumItemModel items_;
    QList<MomentsService::AlbumPicture> imgVideoList_;
    QList<AlbumSection> sections_;
    AlbumLayout::Frames frames_;
    std::optional<std::pair<int, int>> aindexPath_;
};

}  // namespace moments
