#include "support/SentTexts.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonArray>
#include <QJsonValue>
#include <sqlite3.h>

namespace testsupport {

void recordSentTexts(const QString& devserverDatabase) {
    const QString folder = qEnvironmentVariable("IMCLIENT_LOG_SCAN_DIR");
    if (folder.isEmpty() || !QFile::exists(devserverDatabase)) return;
    if (!QDir().mkpath(folder)) return;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(devserverDatabase.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        sqlite3_close(db);
        return;
    }
    QByteArray lines;
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT json FROM im_messages WHERE route = '2'", -1, &st, nullptr) == SQLITE_OK) {
        while (sqlite3_step(st) == SQLITE_ROW) {
            const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
            const QJsonObject packet = QJsonDocument::fromJson(QByteArray(text ? text : "")).object();
            for (const char* key : {"txt", "mediaName", "media"}) {
                const QJsonValue v = packet.value(QLatin1String(key));
                if (!v.isString() || v.toString().isEmpty()) continue;
                // A red packet sent with the server's default greeting: that text is the server's
                // own (the app configuration carries and the client logs it), not one a user wrote.
                if (v.toString() == QStringLiteral("恭喜发财，大吉大利")) continue;
                // One JSON string per line: texts may hold line breaks.
                QByteArray line = QJsonDocument(QJsonArray{v}).toJson(QJsonDocument::Compact);
                lines += line.mid(1, line.size() - 2) + '\n';
            }
        }
    }
    sqlite3_finalize(st);
    sqlite3_close(db);
    if (lines.isEmpty()) return;
    QFile out(QDir(folder).filePath(QStringLiteral("sent-%1.txt").arg(QCoreApplication::applicationPid())));
    if (out.open(QIODevice::Append)) out.write(lines);
}

}  // namespace testsupport
