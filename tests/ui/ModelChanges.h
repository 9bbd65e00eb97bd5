/*
 * Turns a model's change signals into short lines of text, in the order they fire. A test creates
 * the recorder after the set-up it wants to leave out, changes the model and compares the result
 * of take(), which empties the list so that the next step is judged alone.
 */
#pragma once
// Records what a list model announces, one line per signal: "reset", "inserted 1", "removed 0",
// "moved 2", "changed 0", "layout" (rows as first-last when more than one).

#include <QAbstractItemModel>
#include <QObject>
#include <QStringList>

class ModelChanges {
public:
    explicit ModelChanges(QAbstractItemModel* model) {
        QObject::connect(model, &QAbstractItemModel::modelReset, &context_, [this] { events << QStringLiteral("reset"); });
        QObject::connect(model, &QAbstractItemModel::layoutChanged, &context_,
                         [this] { events << QStringLiteral("layout"); });
        QObject::connect(model, &QAbstractItemModel::rowsInserted, &context_,
                         [this](const QModelIndex&, int first, int last) { add("inserted", first, last); });
        QObject::connect(model, &QAbstractItemModel::rowsRemoved, &context_,
                         [this](const QModelIndex&, int first, int last) { add("removed", first, last); });
        // Only the source rows are kept; the destination is dropped.
        QObject::connect(model, &QAbstractItemModel::rowsMoved, &context_,
                         [this](const QModelIndex&, int first, int last) { add("moved", first, last); });
        QObject::connect(model, &QAbstractItemModel::dataChanged, &context_,
                         [this](const QModelIndex& from, const QModelIndex& to) { add("changed", from.row(), to.row()); });
    }
    // The events since the last call.
    QStringList take() {
        QStringList out;
        out.swap(events);
        return out;
    }

    QStringList events;

private:
    void add(const char* what, int first, int last) {
        QString line = QString::fromLatin1(what) + QLatin1Char(' ') + QString::number(first);
        if (last != first) line += QLatin1Char('-') + QString::number(last);
        events << line;
    }
    // Ends the connections when the recorder dies, so a longer-lived model cannot call into it.
    // Declared last, it is destroyed before events.
    QObject context_;
};
