#pragma once
// The members of the user's groups as the device knows them: who is in a group, under which
// names and in which role. Read from the server's member list when a group's members are first
// needed (a sender not known yet) and again after the group's membership changed; the engine
// takes senders' names and roles from here, never from what a packet says about its sender.
//
// refresh() and its completion run on the main thread; the lookups may be called from any thread.

#include "storage/GroupEntity.h"

#include <QHash>
#include <QList>
#include <QString>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

class GroupMemberDirectory : public std::enable_shared_from_this<GroupMemberDirectory> {
public:
    struct Member {
        QString uid;
        QString nicknameInGroup;
        QString nickname;
        QString role;  // "0" owner, "1" administrator, "2" ordinary member
    };
    using PageDone = std::function<void(bool ok, const QList<GroupMemberEntityPtr>& members)>;
    // Reads one page (from 1) of a group's members.
    using FetchPage = std::function<void(const QString& gid, int pageIndex, int pageSize, PageDone done)>;

    static constexpr int kPageSize = 200;
    static constexpr int kMaxPages = 50;  // 10,000 members

    static std::shared_ptr<GroupMemberDirectory> create(FetchPage fetch);

    // The member, when the group's members have been read and the user is among them.
    std::optional<Member> member(const QString& gid, const QString& uid) const;
    // The user as a member of any group whose members have been read.
    std::optional<Member> anyMember(const QString& uid) const;
    // Whether the group's members have been read (and not forgotten since).
    bool isLoaded(const QString& gid) const;
    // Whether a read of the group's members is under way.
    bool isReading(const QString& gid) const;

    // Reads every member of the group; done(true) once the records are current. While a read runs,
    // further requests join it. Unless forget() was called since, a group read in the last
    // `minInterval` ms is not read again (done(true) at once): a burst of unknown senders costs one
    // read.
    void refresh(const QString& gid, std::function<void(bool ok)> done);
    // The group's membership changed (or it is gone): its records are read again when next needed.
    void forget(const QString& gid);
    void forgetAll();

    // The clock that spaces reads (milliseconds); the device's by default.
    void setClock(std::function<qint64()> nowMs) { nowMs_ = std::move(nowMs); }
    static constexpr qint64 kMinIntervalMs = 2000;

private:
    explicit GroupMemberDirectory(FetchPage fetch) : fetch_(std::move(fetch)) {}
    void readPage(const QString& gid, int page, quint64 generation, std::shared_ptr<QHash<QString, Member>> into);
    void finish(const QString& gid, quint64 generation, bool ok, std::shared_ptr<QHash<QString, Member>> read);

    struct Group {
        QHash<QString, Member> members;
        bool loaded = false;
        qint64 readAt = 0;
        quint64 generation = 0;  // raised by forget(): a read begun before answers no one's question
        bool reading = false;
        QList<std::function<void(bool)>> waiting;
    };

    FetchPage fetch_;
    std::function<qint64()> nowMs_;
    mutable std::mutex mutex_;
    QHash<QString, Group> groups_;
};
