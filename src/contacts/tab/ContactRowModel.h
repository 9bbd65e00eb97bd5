#pragma once
// The rows of a sectioned friend list (the contacts tab, the forward contacts list): one row per
// friend in section order, each with its section letter (the list's section property), display
// name, avatar and online mark. Rows follow a new section list by id; an avatar picture that
// arrives updates only its rows. Main thread only.

#include "contacts/tab/SectionIndex.h"
#include "ui/RowListModel.h"

#include <QRegularExpression>
#include <QtQml/qqmlregistration.h>

struct ContactRow {
    QString uid;
    QString section;  // "A" to "Z" or "#"
    QString name;     // tempName
    QString avatar;   // an avatar provider address; empty: the placeholder
    bool online = false;
    qint64 avatarVersion = 0;
    RosterElementEntityPtr entity;  // the roster's own record
};

class ContactRowModel : public ui::RowListModel<ContactRow> {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made in C++")

public:
    explicit ContactRowModel(QObject* parent = nullptr);

    // Shows the sections: rows in section order, changed by id from the rows shown.
    void setSections(const SectionList& sections);
    // The entities' current live states and names, without regrouping.
    void refreshEntities();
    // The first row of a section letter (-1 when there is none).
    int firstRowOf(const QString& letter) const;
    RosterElementEntityPtr entityAt(int row) const;

    // An id that may go into an avatar address: letters, digits, "_" and "-", at most 64.
    static bool isPlainId(const QString& id);
    static ContactRow rowOf(const QString& section, const RosterElementEntityPtr& entity);
};
