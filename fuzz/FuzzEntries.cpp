/*
 * Feeds arbitrary bytes to the client's packet, record, reply, configuration, log, transport and
 * archive code and aborts the process when a check fails. targets() gives the table of names and
 * entry functions, each of which takes one input; input that a reader refuses is a normal outcome.
 * What a reader accepts is typically written out, read again and compared by mismatch(), which
 * ends in checkFailed(). Results that are not compared go through use(). records() and restReply()
 * share readRecords(), while imFrame() runs the transport's shared instances on a manual clock and
 * manual timers between two resets.
 */
#include "FuzzEntries.h"

#include "foundation/Collections.h"
#include "foundation/Json.h"
#include "foundation/Log.h"
#include "foundation/QX_DES3.h"
#include "server/ClientConfig.h"
#include "server/HttpRestHelper.h"
#include "server/IPServer.h"
#include "server/LegacyEnvelope.h"
#include "server/QX_HttpRestHelper.h"
#include "server/RestEndpoints.h"
#include "server/ServerConfigFlow.h"
#include "server/ServerConfigInfo.h"
#include "server/UpdateNotice.h"
#include "storage/ChatMessage.h"
#include "storage/FileMeta.h"
#include "storage/GroupEntity.h"
#include "storage/IMLoginUser.h"
#include "storage/MessageDto.h"
#include "storage/OfflineMsgBriefTable.h"
#include "storage/OfflineMsgTimeTable.h"
#include "storage/RosterElementEntity.h"
#include "storage/LoginUserArchive.h"
#include "storage/SecretStore.h"
#include "storage/UserModel.h"
#include "foundation/AppPaths.h"
#include "transport/ChatEvents.h"
#include "transport/ClientCoreSDK.h"
#include "transport/LocalUDPSocketProvider.h"
#include "transport/MessageFactory.h"
#include "transport/TransportEnvironment.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QTimeZone>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace fuzzentry {
namespace {

// Keeps the optimiser from dropping work whose result is not used.
template <class T>
void use(const T& value) {
    // Emits no instruction. It hands the compiler the value's address and declares memory as
    // touched, so the value has to be really computed and stored. The syntax is that of GCC and
    // Clang.
    asm volatile("" : : "g"(&value) : "memory");
}

// Fails the check when the two forms differ, with both on standard error.
void mismatch(const char* what, const QVariantMap& written, const QVariantMap& readBack) {
    // Equal maps return silently. Otherwise both are printed before the abort, since checkFailed()
    // receives only the name of the check.
    if (written == readBack) return;
    std::fprintf(stderr, "written:   %s\nread back: %s\n", KTZToolKits::toJSONBytesWithDictionary(written).constData(),
                 KTZToolKits::toJSONBytesWithDictionary(readBack).constData());
    checkFailed(what);
}

// A record read from the value, written back as a map and as JSON text.
template <JsonRecord T>
std::shared_ptr<T> roundTrip(const QVariant& value) {
    // Null when the value cannot be read as a T. Nothing is checked then, and callers test the
    // returned pointer before they use it.
    auto r = KTZToolKits::fromDictionaryToObject<T>(value);
    if (r) {
        // The comparison starts from this map and not from the input, so a field the record does
        // not know, or a value converted while reading, is no failure. Only a difference between
        // the first and the second reading is.
        const QVariantMap m = KTZToolKits::toMutableDictionary(*r);
        use(KTZToolKits::toJSON(QVariant(m)));
        // A record the client archives as JSON (user defaults, tables) reads back as it was.
        const auto back = KTZToolKits::fromJSON<T>(KTZToolKits::toJSONBytesWithDictionary(m));
        // checkFailed() does not return, so the dereference below is reached only with a record.
        if (!back) checkFailed("an archived record reads back");
        mismatch("an archived record reads back the same", m, KTZToolKits::toMutableDictionary(*back));
    }
    return r;
}

// Decodes the value into an empty list, whatever type the value has, and writes the list as JSON.
// Unlike roundTrip() it compares nothing.
template <JsonRecord T>
void listRoundTrip(const QVariant& value) {
    QList<std::shared_ptr<T>> list;
    FieldCodec<QList<std::shared_ptr<T>>>::decode(list, value);
    use(KTZCharsetHelper::getJSONBytesWithObjectsArray(list));
}

// Offers one value to every reader below, whichever record it was meant to be, so each reader also
// meets fields and types intended for another. Both records() and restReply() end up here.
void readRecords(const QVariant& value) {
    if (auto u = roundTrip<IMLoginUser>(value)) {
        // Times are formatted in UTC here and below, so an input gives the same result whatever
        // time zone the machine is set to.
        const RosterElementEntity r = IMLoginUser::initIMDataWith(*u);
        use(r.getLatestLoginTimeStr(QTimeZone::utc()));
        use(u->toMap());
        use(IMLoginUser::dateFormat(u->avatarVersion, QTimeZone::utc()));
    }
    if (auto r = roundTrip<RosterElementEntity>(value)) use(r->getLatestLoginTimeStr(QTimeZone::utc()));
    // A group is read through the reply helper and not through roundTrip(). The copy is filled
    // from a plain pointer, which g continues to own during the call.
    if (auto g = HttpRestHelper::groupFromReply(value)) {
        GroupEntity copy;
        copy.update(g.get());
        copy.setCreate_time(g->create_time(), QTimeZone::utc());
        use(GroupEntity::fieldTable().toMap(copy));
    }
    roundTrip<GroupMemberEntity>(value);
    roundTrip<UserModel>(value);
    roundTrip<FileMeta>(value);
    roundTrip<MessageDto>(value);
    if (auto b = roundTrip<OfflineMsgBriefInfo>(value)) {
        use(b->briefIdValue());
        use(b->sunPageValue());
        use(b->pageValue());
        use(b->pageSizeValue());
        use(b->chatTypeValue());
    }
    roundTrip<OfflineMsgTimeInfo>(value);
    roundTrip<PhotosOrVoiecesDTO>(value);
    roundTrip<AreaModel>(value);
    roundTrip<DataFromServer>(value);
    roundTrip<ServerConfigInfo>(value);
    roundTrip<NetWorkingConfigInfo>(value);
    if (auto m = roundTrip<ChatMessage>(value)) {
        use(MessageFactory::toReadDateBytes(*m));
        use(MessageFactory::clone(*m));
    }
    // fromMap() takes a map and returns a user by value, so there is no null result to test; the
    // type is checked beforehand instead.
    if (value.typeId() == QMetaType::QVariantMap) {
        // The sign-in, registration and password-reset replies.
        const IMLoginUser signedIn = IMLoginUser::fromMap(value.toMap());
        use(signedIn.toMap());
        use(signedIn.roster());
    }
    QList<AreaModel> areas;  // the phone code list
    FieldCodec<QList<AreaModel>>::decode(areas, value);
    use(areas);
    listRoundTrip<RosterElementEntity>(value);
    listRoundTrip<GroupEntity>(value);
    listRoundTrip<ChatMessage>(value);
}

// ---- the transport on a manual clock ------------------------------------------------------------

class ManualClock final : public Clock {
public:
    qint64 nowMs() const override { return now_; }
    // In seconds and derived from the same counter as nowMs(), so the two move together: 100.0 at
    // the start and 101.0 after advance(1000).
    double uptime() const override { return double(now_ - kStart) / 1000.0 + 100.0; }
    void advance(qint64 ms) { now_ += ms; }

private:
    // A fixed start keeps a run repeatable; imFrame() makes a new clock for each input.
    static constexpr qint64 kStart = 1700000000000;
    qint64 now_ = kStart;
};

// Timers that fire only when told to; a timer destroyed before is never fired.
class ManualTimers final : public TimerFactory {
    // Shared between a timer and the factory. The timer owns it, while the factory keeps only a
    // weak reference, so the state normally goes away with its timer.
    struct State {
        std::function<void()> onFire;
        bool active = false;
        bool repeating = false;
    };
    class ManualTimer final : public Timer {
    public:
        explicit ManualTimer(std::shared_ptr<State> state) : state_(std::move(state)) {}
        void start(std::chrono::milliseconds, bool repeating) override {
            // The interval is ignored: an active timer is due at the next fireActive(), however
            // long it was meant to wait. Starting an active timer again only replaces its repeat
            // setting.
            state_->active = true;
            state_->repeating = repeating;
        }
        void stop() override { state_->active = false; }
        bool isActive() const override { return state_->active; }

    private:
        std::shared_ptr<State> state_;
    };

public:
    std::unique_ptr<Timer> createTimer(std::function<void()> onFire) override {
        auto state = std::make_shared<State>();
        state->onFire = std::move(onFire);
        // Entries of destroyed timers stay in the list; fireActive() skips them when lock() gives
        // null.
        states_.push_back(state);
        return std::make_unique<ManualTimer>(state);
    }
    // Every timer active now fires once (those started by a callback wait for the next call).
    void fireActive() {
        // The due timers are collected before the first callback runs, because a callback may
        // create timers, and growing states_ during the loop over it would invalidate the
        // iterators. It also holds a timer started by a callback back until the next call.
        std::vector<std::shared_ptr<State>> due;
        for (const auto& weak : states_)
            if (auto s = weak.lock(); s && s->active) due.push_back(s);
        for (const auto& s : due) {
            // A callback that ran earlier in this round may have stopped this timer.
            if (!s->active) continue;
            // Cleared before the callback and not after it, so that a one-shot timer whose
            // callback starts it again stays active for the next round.
            if (!s->repeating) s->active = false;
            const std::function<void()> fire = s->onFire;
            if (fire) fire();
        }
    }

private:
    std::vector<std::weak_ptr<State>> states_;
};

// Answers a constant status and drops the callback it is given, so no change of network state
// reaches the transport while frames are processed.
class FixedReachability final : public ReachabilityMonitor {
public:
    int status() const override { return 1; }
    void startNotifier(std::function<void(int)>) override {}
    void stopNotifier() override {}
};

// The signed-in account as the transport sees it: every packet handed up is written again.
class FrameAccount final : public ChatBaseEvent, public ChatTransDataEvent, public MessageQoSEvent {
public:
    void onLoginMessage(int) override {}
    void onLinkCloseMessage(int) override {}
    void onLoginRefused(int) override {}
    void updateContactOnline(bool, const QString& uid) override { use(uid); }
    // This and the seven handlers below for chat packets all lead to take(), which writes the
    // packet again.
    void processACKMsg(const ChatMessagePtr& p) override { take(p); }
    void processCommonMsg(const ChatMessagePtr& p) override { take(p); }
    void processSystemMsg(const ChatMessagePtr& p) override { take(p); }
    void processAddFriendMsg(const ChatMessagePtr& p) override { take(p); }
    void processAgreeFriendRequest(const ChatMessagePtr& p) override { take(p); }
    void processActionMsg(const ChatMessagePtr& p) override { take(p); }
    void processDidReadMsg(const ChatMessagePtr& p) override { take(p); }
    void processConversationMsg(const ChatMessagePtr& p) override { take(p); }
    void onErrorResponse(int, const QString&) override {}
    void recordOffLineMsgTime() override {}
    void imLoginSuccess() override {}
    void messagesLost(const QList<MessagePtr>& lost) override {
        // Empty entries are passed over here and in messagesBeReceived(), whereas take() treats a
        // null packet as a failed check.
        for (const MessagePtr& m : lost)
            if (m) use(MessageFactory::toBytes(*m));
    }
    void messagesBeReceived(const MessagePtr& packet, const QString& fp) override {
        use(fp);
        if (packet) use(MessageFactory::toBytes(*packet));
    }

private:
    // The abort in checkFailed() guards the dereference: a null packet ends the process before
    // toBytes() is reached.
    static void take(const ChatMessagePtr& p) {
        if (!p) checkFailed("a null packet was handed up");
        use(MessageFactory::toBytes(*p));
    }
};

// ---- the archive and the secret file ------------------------------------------------------------

bool writeFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    // Success means that the file was opened and all bytes were accepted; a short write counts as
    // a failure. The file is closed when f goes out of scope, so the caller can read it straight
    // afterwards.
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}


// The data becomes a JSON string and is escaped as needed, so any text gives a well-formed reply:
// the text a"b becomes {"data":"a\"b","status":200}. The input therefore gets past the outer JSON
// parsing and reaches the reading of the data.
QByteArray successEnvelope(const QString& data) {
    return QJsonDocument::fromVariant(QVariantMap{{QStringLiteral("status"), 200}, {QStringLiteral("data"), data}})
        .toJson(QJsonDocument::Compact);
}

}  // namespace

// Reads the bytes as a received packet and then tries each form in which a packet is written. The
// log functions come first, so they also see input that is no packet.
void imPacket(const QByteArray& data) {
    use(Log::maskSecrets(Log::excerpt(data)));
    QString error;
    const ChatMessagePtr m = MessageFactory::initWithReceiveData(data, &error);
    // Being refused is a valid result for arbitrary bytes; the checks below apply only to packets
    // that were accepted.
    if (!m) return;
    use(MessageFactory::toBytes(*m));
    use(MessageFactory::toAckBytes(*m));
    use(MessageFactory::toLoginBytes(*m));
    use(MessageFactory::toLogOutBytes(*m));
    const QByteArray again = MessageFactory::toReadDateBytes(*m);
    // The read-receipt form is only read back, not compared with the packet it was made from.
    use(MessageFactory::initWithReceiveData(again));
    // A packet the client writes, it reads back as it was; a clone is the same packet.
    const QVariantMap wire = MessageFactory::toCommonMutableDictionary(*m);
    const ChatMessagePtr back = MessageFactory::initWithReceiveData(MessageFactory::toBytes(*m), &error);
    if (!back) {
        std::fprintf(stderr, "written: %s\nnot read: %s\n", MessageFactory::toBytes(*m).constData(), qPrintable(error));
        checkFailed("a written packet reads back");
    }
    // Both sides are dictionaries made from packets, not JSON text, so differences in how the
    // input was laid out do not count.
    mismatch("a written packet reads back the same", wire, MessageFactory::toCommonMutableDictionary(*back));
    const MessagePtr copy = MessageFactory::clone(*m);
    mismatch("a clone is the same packet", MessageFactory::toMutableDictionary(*m, true),
             MessageFactory::toMutableDictionary(*copy, true));
}

// Takes any JSON value. Maps and lists get additional calls suited to their shape, while a plain
// number or string goes only to describe() and readRecords().
void records(const QByteArray& data) {
    const auto parsed = Json::parse(data);
    if (!parsed) return;
    use(Collections::describe(*parsed));
    if (parsed->typeId() == QMetaType::QVariantMap) {
        const QVariantMap map = parsed->toMap();
        use(Collections::jsonString(map));
        for (auto it = map.constBegin(); it != map.constEnd(); ++it) use(Collections::jsonString(map, it.key()));
        // This reader takes the JSON text itself and does its own parsing, so it gets the original
        // bytes and not the parsed map.
        use(IMLoginUser::roster(QString::fromUtf8(data)));
    } else if (parsed->typeId() == QMetaType::QVariantList) {
        use(Collections::toJSONString(parsed->toList()));
        for (const QVariant& element : parsed->toList()) use(HttpRestHelper::rosterFromReply(element));
    }
    readRecords(*parsed);
}

// The first byte chooses how the rest is wrapped, so one target covers three kinds of reply: "a"
// is 97, and 97 % 3 is 1, which encrypts the rest. An empty input has no byte to choose with and
// is left out.
void restReply(const QByteArray& data) {
    if (data.isEmpty()) return;
    const QByteArray rest = data.mid(1);
    QByteArray reply;
    // The cast matters where char is signed: a byte 0xFF would be -1 there, but as unsigned it is
    // 255, and 255 % 3 is 0.
    switch (static_cast<unsigned char>(data.at(0)) % 3) {
    case 0: reply = rest; break;
    // Encrypts the text the way the client does, so that the input gets through decryption and
    // exercises the reading of the payload behind it.
    case 1: reply = successEnvelope(QX_DES3::encryptWithText(QString::fromUtf8(rest))); break;
    // Here the input stands where encrypted text is expected, so the decoding of bad data is
    // exercised. Latin-1 turns each byte into one character, while UTF-8 decoding would replace
    // invalid bytes and lose them.
    default: reply = successEnvelope(QString::fromLatin1(rest)); break;
    }
    const QX_HttpRestHelper::ReplyReading r = QX_HttpRestHelper::readReply(reply);
    use(r.msg);
    // Only this kind of reading has its payload passed on; for the other kinds the message alone
    // is used.
    if (r.kind == QX_HttpRestHelper::ReplyReading::Kind::Payload) {
        use(Log::maskSecrets(Log::excerpt(Collections::describe(r.payload))));
        readRecords(r.payload);
        for (const QVariant& element : r.payload.toList()) {
            use(HttpRestHelper::rosterFromReply(element));
            use(HttpRestHelper::groupFromReply(element));
            use(HttpRestHelper::memberFromReply(element));
        }
    }
    // The older envelope's reply.
    if (const auto parsed = Json::parse(reply); parsed && parsed->typeId() == QMetaType::QVariantMap) {
        DataFromServer legacy;
        DataFromServer::fieldTable().fill(legacy, parsed->toMap());
        use(legacy);
    }
}

// Uses the same bytes in three roles: as the client's configuration file, as an archived server
// list on disk, and as JSON from the server. The first two do not need valid JSON, so they come
// before the parse that may end the function.
void serverConfig(const QByteArray& data) {
    use(ClientConfig::parse(data, QStringLiteral("/nonexistent"), QStringLiteral("imclient.conf")));
    // The bytes as the archived server list "server.archiver", as the next start reads it.
    const QString archive = NetWorkingConfigInfo::archivePath();
    // Removes the archive at each return below, including the early ones, since the file would
    // otherwise still be there for the next input. An abort runs no destructors, so after a failed
    // check the file stays.
    struct RemoveArchive {
        QString path;
        ~RemoveArchive() { QFile::remove(path); }
    } removeArchive{archive};
    if (!writeFile(archive, data)) checkFailed("input written");
    if (const auto archived = NetWorkingConfigInfo::unarchive()) use(archived->toJson());
    // Removed already at this point, so that the unarchive() further down can find only what
    // archive() has written and not the raw input.
    QFile::remove(archive);
    const auto parsed = Json::parse(data);
    if (!parsed) return;
    if (auto list = NetWorkingConfigInfo::fromJson(*parsed)) {
        use(list->toJson());
        // A list the client archives reads back as it was.
        if (!list->archive()) checkFailed("server list archived");
        const auto back = NetWorkingConfigInfo::unarchive();
        if (!back) checkFailed("an archived server list reads back");
        if (back->toJson() != list->toJson()) checkFailed("an archived server list reads back the same");
        // as_const keeps the loop from detaching, and so copying, the shared Qt list.
        for (const ServerConfigInfo& line : std::as_const(list->server)) use(line.displayName(QStringLiteral("zh")));
        // A constant source makes the choice of a server the same on each run of an input. It is
        // set for the whole process and therefore taken off again right after the call.
        NetWorkingConfigInfo::setRandomSource([] { return 7u; });
        use(list->getDefaultServerInfo());
        NetWorkingConfigInfo::setRandomSource(nullptr);
    }
    // The readers below take a map, so a list or a plain value ends here, after it has been tried
    // as a server list.
    if (parsed->typeId() != QMetaType::QVariantMap) return;
    const QVariantMap reply = parsed->toMap();
    use(ServerConfigFlow::keepAliveInterval(reply));
    use(UpdateNotice::fromAppConfig(reply));
    IPServer ip;
    ip.configureDefaultInfo(reply);
    use(ip.payAddress);
}

void logMask(const QByteArray& data) {
    const QString text = QString::fromUtf8(data);
    use(Log::maskSecrets(text));
    // The first byte is both part of the text and the size given to excerpt(), from 0 to 255: an
    // input starting with "A" uses 65. The cast to unsigned keeps bytes above 127 from becoming
    // negative sizes.
    const qsizetype n = data.isEmpty() ? 0 : static_cast<unsigned char>(data.at(0));
    use(Log::maskSecrets(Log::excerpt(text, n)));
    // The same size is used on the raw bytes as well as on the decoded text, because excerpt()
    // accepts both.
    use(Log::maskSecrets(Log::excerpt(data, n)));
    use(Log::isSecretKey(text.left(64)));
}

// Plays the input as a series of frames received by the signed-in user 42, with no network
// connection and no waiting. The order matters: reset, install the environment, attach the
// account, feed the frames, fire the timers, then take everything down again.
void imFrame(const QByteArray& data) {
    // The transport lives in shared instances, so what an earlier input left there would otherwise
    // influence this one and a failure could not be repeated from its input alone.
    ClientCoreSDK::resetTransportForTests();
    auto clock = std::make_shared<ManualClock>();
    auto timers = std::make_shared<ManualTimers>();
    TransportEnvironment env;
    // Shared with the environment, while the local pointers remain so that the clock can be
    // advanced and the timers fired from here.
    env.networkClock = clock;
    env.timers = timers;
    env.currentLoginUserId = [] { return QStringLiteral("42"); };
    env.imServerAddress = [] { return QString(); };  // never connects
    env.clientLanguage = [] { return QStringLiteral("en-US"); };
    env.makeReachability = [] { return std::make_unique<FixedReachability>(); };
    // Answers within the call and with no user, so nothing stays pending after the function ends.
    env.loginCheck = [](const QVariantMap&, std::function<void(std::shared_ptr<IMLoginUser>)> done) { done(nullptr); };
    env.toAliAuth = [](OptionalNumber) {};
    TransportEnvironment::install(env);
    // One object serves all three callback interfaces. This pointer keeps it alive until the end
    // of the function, past the reset of the transport.
    auto account = std::make_shared<FrameAccount>();
    {
        ClientCoreSDK& core = ClientCoreSDK::sharedInstance();
        core.setChatBaseEvent(account);
        core.setChatTransDataEvent(account);
        core.setMessageQoSEvent(account);
        LocalUDPSocketProvider& provider = LocalUDPSocketProvider::sharedInstance();
        provider.configLoginUid(QStringLiteral("42"), QString());
        qsizetype from = 0;
        // Zero bytes separate the frames, so "ab", a zero byte and "cd" give two frames. The <=
        // lets an empty frame through: empty input gives one empty frame, and a zero byte at the
        // end is followed by one. kMaxFrames limits the work done for input full of zero bytes.
        for (int n = 0; n < kMaxFrames && from <= data.size(); ++n) {
            qsizetype end = data.indexOf('\0', from);
            if (end < 0) end = data.size();
            provider.handleFrame(data.mid(from, end - from));
            // One second passes after each frame, so consecutive frames do not share a time.
            clock->advance(1000);
            from = end + 1;
        }
        // The clock moves before the timers fire, so their callbacks find that a minute has gone
        // by since the last frame's second. After three frames the clock stands 63 seconds past
        // its start.
        clock->advance(60000);
        timers->fireActive();
    }
    // The transport is reset first, while the environment it was given is still installed.
    ClientCoreSDK::resetTransportForTests();
    TransportEnvironment::reset();
    // The notices posted and the sockets let go, while this input's data folder is still there.
    QCoreApplication::sendPostedEvents();
    // Without a running event loop the plain call above leaves objects released by deleteLater()
    // undeleted; asking for this event type by name deletes them now.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// The first byte decides which of the two files the input replaces: even, like "b" (98), the
// archive; odd, like "a" (97), the secret file. The other file is well formed, so each reader
// meets bad data next to a sound partner. Both cases then go through the same reading and checks.
void userArchive(const QByteArray& data) {
    if (data.isEmpty()) return;
    const QString folder = QDir(AppPaths::dataDir()).filePath(QStringLiteral("fuzz-archive"));
    QDir().mkpath(folder);
    const QString archivePath = QDir(folder).filePath(LoginUserArchive::fileName());
    const QString secretPath = QDir(folder).filePath(QStringLiteral("secrets.json"));
    // An aborted run may have left these files behind. They are removed before the store is
    // created, so neither case starts with old content.
    QFile::remove(archivePath);
    QFile::remove(secretPath);
    FileSecretStore store(secretPath);
    const QByteArray rest = data.mid(1);
    if (static_cast<unsigned char>(data.at(0)) % 2 == 0) {
        // The archive is the input; the secret file holds the token.
        if (!store.set(SecretStore::accessTokenKey, QStringLiteral("token-1"))) checkFailed("secret file written");
        if (!writeFile(archivePath, rest)) checkFailed("input written");
    } else {
        // The secret file is the input; the archive is the client's own.
        MemorySecretStore memory;
        // The user's secrets go to a store in memory here, so that the secret file on disk holds
        // nothing but the input.
        if (!LoginUserArchive::write(soundUser(), memory, archivePath)) checkFailed("archive written");
        if (!writeFile(secretPath, rest)) checkFailed("input written");
    }

    const LoginUserArchive::ReadResult read = LoginUserArchive::read(store, archivePath);
    use(read.signedIn());
    use(read.error);
    // No user is an accepted result for a damaged file; only a user that was read has to survive
    // being written again.
    if (read.user) {
        IMLoginUser user = *read.user;
        use(user.roster().getLatestLoginTimeStr(QTimeZone::utc()));
        // What the client writes, it reads back as it was (the password is never written).
        if (!LoginUserArchive::write(user, store, archivePath)) checkFailed("archive written again");
        const LoginUserArchive::ReadResult again = LoginUserArchive::read(store, archivePath);
        // Both conditions are needed: a reading may give a user and still report an error, which
        // is not acceptable for an archive just written.
        if (!again.user || !again.error.isEmpty()) checkFailed("a written archive reads back");
        // Cleared only after the write, so that the write gets the user exactly as read, and
        // before the comparison, because the user read back has no password to match.
        user.userPsw.clear();
        mismatch("a written archive reads back the same user", user.toMap(), again.user->toMap());
    }

    // The secret file keeps what is set and forgets what is removed, whatever it held before.
    const QString value = QString::fromUtf8(rest.left(64));
    if (!store.set(QStringLiteral("fuzz"), value)) checkFailed("secret set");
    if (store.get(QStringLiteral("fuzz")) != value) checkFailed("a set secret reads back");
    // Has to succeed even when no token is stored, as can happen when the secret file came from
    // the input.
    if (!store.remove(SecretStore::accessTokenKey)) checkFailed("secret removed");
    if (store.get(SecretStore::accessTokenKey)) checkFailed("a removed secret stays removed");
    // The value was set before the removal on purpose: this shows that rewriting the file for one
    // key does not lose another.
    if (store.get(QStringLiteral("fuzz")) != value) checkFailed("a removal keeps the other secrets");
    if (!LoginUserArchive::remove(store, archivePath)) checkFailed("archive removed");
    QFile::remove(secretPath);
}

// Does not return, and callers rely on that when they dereference a pointer right after their
// check. The abort gives the surrounding fuzzer or test a crash to notice, and as destructors are
// skipped, files written for the input stay on disk.
void checkFailed(const char* what) {
    std::fprintf(stderr, "fuzz check failed: %s\n", what);
    std::fflush(stderr);
    std::abort();
}

// The table is static, so the pointer stays valid after the return and the caller frees nothing.
// It has no count: walk it until the entry whose name is null.
const Target* targets() {
    static const Target kTargets[] = {
        {"im_packet", &imPacket},         {"records", &records},     {"rest_reply", &restReply},
        {"server_config", &serverConfig}, {"log_mask", &logMask},    {"im_frame", &imFrame},
        {"user_archive", &userArchive},   {"im_filing", &imFiling},  {nullptr, nullptr},
    };
    return kTargets;
}

// A filled-in user for the case of userArchive() that needs a well-formed archive. Returned by
// value, so a caller may change its copy. The token is the same text that the other case puts into
// the secret file.
IMLoginUser soundUser() {
    IMLoginUser u;
    u.userUid = 10001;
    u.nickname = QStringLiteral("n");
    u.latestLoginTime = QStringLiteral("1700000000000");
    u.avatarVersion = QStringLiteral("1700000000000");
    u.accessToken = QStringLiteral("token-1");
    u.liveStatus = QStringLiteral("1");
    u.mute = 0;
    return u;
}

// Sets the configuration for the whole process to constants, so results do not depend on the
// machine's own settings. Both addresses point to this machine, so they name no outside host.
void installFixedClientConfig() {
    // Fixed test values; the estate's own values never appear in the source.
    ClientConfig c;
    c.signingKey = QStringLiteral("fuzzfuzzfuzzfuzzfuzzfuzzfuzzfuzz");
    c.cipherIv = QStringLiteral("13572468");
    c.routeFileUrl = QStringLiteral("http://127.0.0.1:1/route.json");
    c.avatarBaseUrl = QStringLiteral("http://127.0.0.1:1/avatar/");
    ClientConfig::install(c);
}

}  // namespace fuzzentry
