#include "storage/FileMeta.h"

#include "storage/ChatMessage.h"

#include <QFileInfo>

FileMeta FileMeta::fromMessage(const Message& m) {
    FileMeta f;
    f.fileName = safeFileName(m.mediaName, m.mediaMd5);
    f.fileMd5 = m.mediaMd5;
    f.fileLength = m.mediaFileLength;
    f.fileUrl = m.media;
    return f;
}

bool FileMeta::isFileExist(const QString& path) { return !path.isEmpty() && QFileInfo::exists(path); }

QString FileMeta::safeBaseName(const QString& name) {
    QString n = name;
    n.remove(QChar(0));
    const qsizetype cut = std::max(n.lastIndexOf(QLatin1Char('/')), n.lastIndexOf(QLatin1Char('\\')));
    if (cut >= 0) n = n.mid(cut + 1);
    if (n.isEmpty() || n == QLatin1String(".") || n == QLatin1String("..")) return QString();
    return n;
}

QString FileMeta::safeFileName(const QString& name, const QString& md5) {
    if (QString n = safeBaseName(name); !n.isEmpty()) return n;

    QString hex;
    for (const QChar c : md5) {
        const char16_t u = c.unicode();
        if ((u >= '0' && u <= '9') || (u >= 'a' && u <= 'f') || (u >= 'A' && u <= 'F')) hex.append(c);
    }
    return hex.isEmpty() ? QStringLiteral("file") : hex;
}

const FieldTable<FileMeta>& FileMeta::fieldTable() {
    using F = FileMeta;
    // Names read from JSON go through the same reduction as names read from a message. No name
    // stays no name, as when the key is absent, so that a record reads back as it was written.
    static const FieldTable<F>::Field nameField{
        QStringLiteral("fileName"), QStringLiteral("fileName"), FieldKind::Text,
        [](const F& f) { return QVariant(f.fileName); },
        [](F& f, const QVariant& v) {
            QString text;
            FieldCodec<QString>::decode(text, v);
            f.fileName = text.isEmpty() ? QString() : safeFileName(text, f.fileMd5);
        }};
    static const FieldTable<F> t{
        IM_FIELD(F, fileMd5),  // before the name: the name falls back on it
        nameField,
        IM_FIELD(F, fileLength),
        IM_FIELD(F, filePath),
        IM_FIELD(F, fileUrl),
    };
    return t;
}
