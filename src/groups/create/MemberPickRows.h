#pragma once
// The rows of the create-group picker: the friends in letter sections (a row per friend with its
// section letter, check mark, name and picture) and the strip of picked friends' pictures.

#include "storage/RosterElementEntity.h"
#include "ui/RowListModel.h"

#include <QtQml/qqmlregistration.h>

namespace groups {

struct FriendPickRow {
    QString uid;
    QString letter;  // the section's index letter
    QString name;    // remark, else nickname
    QString avatar;
    bool selected = false;

    static FriendPickRow of(const RosterElementEntity& friendRecord, const QString& letter);
};

class FriendPickModel : public ui::RowListModel<FriendPickRow> {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("belongs to the create-group picker")
public:
    explicit FriendPickModel(QObject* parent = nullptr);
};

struct PickedAvatar {
    QString uid;
    QString avatar;
};

class PickedAvatarModel : public ui::RowListModel<PickedAvatar> {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("belongs to the create-group picker")
public:
    explicit PickedAvatarModel(QObject* parent = nullptr);
};

}  // namespace groups
