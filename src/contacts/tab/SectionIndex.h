#pragma once
// One letter section of a friend list: its letter ("A" to "Z" or "#") and its friends in display
// order. A value: a section list handed to another thread is that thread's own copy.

#include "storage/RosterElementEntity.h"

#include <QList>
#include <QString>
#include <QStringList>

class SectionIndex {
public:
    SectionIndex() = default;
    SectionIndex(QString indexTitle, QList<RosterElementEntityPtr> rosters)
        : indexTitle_(std::move(indexTitle)), rosters_(std::move(rosters)) {}

    const QString& indexTitle() const { return indexTitle_; }
    const QList<RosterElementEntityPtr>& rosters() const { return rosters_; }

private:
    QString indexTitle_;
    QList<RosterElementEntityPtr> rosters_;
};

using SectionList = QList<SectionIndex>;

// The letters of the sections, in order: a list's letter index.
inline QStringList indexTitlesOf(const SectionList& sections) {
    QStringList out;
    for (const SectionIndex& s : sections) out << s.indexTitle();
    return out;
}
