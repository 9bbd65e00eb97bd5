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
#include "storage/UserModel.h"
#include "transport/MessageFactory.h"

#include <QJsonDocument>
#include <QTimeZone>

namespace fuzzentry {
namespace {

// Keeps the optimiser from dropping work whose result is not used.
template <class T>
void use(const T& value) {
    asm volatile("" : : "g"(&value) : "memory");
}

// A record read from the value, written back as a map and as JSON text.
template <JsonRecord T>
std::shared_ptr<T> roundTrip(const QVariant& value) {
    auto r = KTZToolKits::fromDictionaryToObject<T>(value);
    if (r) {
        const QVariantMap m = KTZToolKits::toMutableDictionary(*r);
        use(KTZToolKits::toJSON(QVariant(m)));
    }
    return r;
}

template <JsonRecord T>
void listRoundTrip(const QVariant& value) {
    QList<std::shared_ptr<T>> list;
    FieldCodec<QList<std::shared_ptr<T>>>::decode(list, value);
    use(KTZCharsetHelper::getJSONBytesWithObjectsArray(list));
}

void readRecords(const QVariant& value) {
    if (auto u = roundTrip<IMLoginUser>(value)) {
        const RosterElementEntity r = IMLoginUser::initIMDataWith(*u);
        use(r.getLatestLoginTimeStr(QTimeZone::utc()));
        use(u->toMap());
        use(IMLoginUser::dateFormat(u->avatarVersion, QTimeZone::utc()));
    }
    if (auto r = roundTrip<RosterElementEntity>(value)) use(r->getLatestLoginTimeStr(QTimeZone::utc()));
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
    listRoundTrip<RosterElementEntity>(value);
    listRoundTrip<GroupEntity>(value);
    listRoundTrip<ChatMessage>(value);
}

QByteArray successEnvelope(const QString& data) {
    return QJsonDocument::fromVariant(QVariantMap{{QStringLiteral("status"), 200}, {QStringLiteral("data"), data}})
        .toJson(QJsonDocument::Compact);
}

}  // namespace

void imPacket(const QByteArray& data) {
    use(Log::maskSecrets(Log::excerpt(data)));
    QString error;
    const ChatMessagePtr m = MessageFactory::initWithReceiveData(data, &error);
    if (!m) return;
    use(MessageFactory::toBytes(*m));
    use(MessageFactory::toAckBytes(*m));
    use(MessageFactory::toLoginBytes(*m));
    use(MessageFactory::toLogOutBytes(*m));
    const QByteArray again = MessageFactory::toReadDateBytes(*m);
    use(MessageFactory::initWithReceiveData(again));
    use(MessageFactory::clone(*m));
}

void records(const QByteArray& data) {
    const auto parsed = Json::parse(data);
    if (!parsed) return;
    use(Collections::describe(*parsed));
    if (parsed->typeId() == QMetaType::QVariantMap) {
        const QVariantMap map = parsed->toMap();
        use(Collections::jsonString(map));
        for (auto it = map.constBegin(); it != map.constEnd(); ++it) use(Collections::jsonString(map, it.key()));
        use(IMLoginUser::roster(QString::fromUtf8(data)));
    } else if (parsed->typeId() == QMetaType::QVariantList) {
        use(Collections::toJSONString(parsed->toList()));
        for (const QVariant& element : parsed->toList()) use(HttpRestHelper::rosterFromReply(element));
    }
    readRecords(*parsed);
}

void restReply(const QByteArray& data) {
    if (data.isEmpty()) return;
    const QByteArray rest = data.mid(1);
    QByteArray reply;
    switch (static_cast<unsigned char>(data.at(0)) % 3) {
    case 0: reply = rest; break;
    case 1: reply = successEnvelope(QX_DES3::encryptWithText(QString::fromUtf8(rest))); break;
    default: reply = successEnvelope(QString::fromLatin1(rest)); break;
    }
    const QX_HttpRestHelper::ReplyReading r = QX_HttpRestHelper::readReply(reply);
    use(r.msg);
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

void serverConfig(const QByteArray& data) {
    use(ClientConfig::parse(data, QStringLiteral("/nonexistent"), QStringLiteral("imclient.conf")));
    const auto parsed = Json::parse(data);
    if (!parsed) return;
    if (auto list = NetWorkingConfigInfo::fromJson(*parsed)) {
        use(list->toJson());
        for (const ServerConfigInfo& line : std::as_const(list->server)) use(line.displayName(QStringLiteral("zh")));
        NetWorkingConfigInfo::setRandomSource([] { return 7u; });
        use(list->getDefaultServerInfo());
        NetWorkingConfigInfo::setRandomSource(nullptr);
    }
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
    const qsizetype n = data.isEmpty() ? 0 : static_cast<unsigned char>(data.at(0));
    use(Log::maskSecrets(Log::excerpt(text, n)));
    use(Log::maskSecrets(Log::excerpt(data, n)));
    use(Log::isSecretKey(text.left(64)));
}

const Target* targets() {
    static const Target kTargets[] = {
        {"im_packet", &imPacket},         {"records", &records},     {"rest_reply", &restReply},
        {"server_config", &serverConfig}, {"log_mask", &logMask},    {nullptr, nullptr},
    };
    return kTargets;
}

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
