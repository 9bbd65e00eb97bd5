/*
 * Turns a fixed table of document types into name filters for a file dialog, copies picked
 * documents into folders of their own and works out how a video's media is addressed. Both the
 * type list and the filters are read from that one table, so their order agrees. For a pick,
 * pickedDocumentsDir() gives a root that can be passed to copyPickedDocument(), whose returned
 * path is the copy to work with. Nothing here keeps state between calls.
 */
#include "chat/talk/TalkFiles.h"

#include "foundation/MLXLanguageManager.h"
#include "storage/FileManager.h"
#include "storage/FileMeta.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUrl>
#include <QUuid>

namespace chat::TalkFiles {

namespace {

struct TypeFilter {
    const char* type;
    const char* label;  // a key of the string tables, else shown as it is
    // When true, nameFilterOf() passes the label through mlxTr; when false the label is shown
    // unchanged in every language.
    bool lookedUp;
    const char* patterns;
};

// The row order is the order of the dialog's filters. Patterns are separated by spaces because
// they go unchanged between the filter's parentheses.
const TypeFilter kTypes[] = {
    {"public.content", MLX_KEY("所有文件"), true, "*"},
    {"public.text", MLX_KEY("文本"), true, "*.txt *.csv *.log *.md"},
    {"public.source-code", MLX_KEY("源代码"), true, "*.c *.cc *.cpp *.h *.hpp *.m *.swift *.java *.kt *.py *.js *.ts *.go *.rs"},
    {"public.image", MLX_KEY("图片"), true, "*.png *.jpg *.jpeg *.gif *.bmp *.webp *.heic"},
    {"public.audiovisual-content", MLX_KEY("音视频"), true,
     "*.mp4 *.mov *.m4v *.avi *.mkv *.mp3 *.m4a *.wav *.aac *.amr *.flac"},
    {"com.adobe.pdf", "PDF", false, "*.pdf"},
    {"com.apple.keynote.key", "Keynote", false, "*.key"},
    {"com.microsoft.word.doc", "Word", false, "*.doc *.docx"},
    {"com.microsoft.excel.xls", "Excel", false, "*.xls *.xlsx"},
    {"com.microsoft.powerpoint.ppt", "PowerPoint", false, "*.ppt *.pptx"},
    {"public.rtf", "RTF", false, "*.rtf"},
    {"public.html", "HTML", false, "*.html *.htm"},
    {"public.archive", MLX_KEY("压缩包"), true, "*.zip *.rar *.7z *.tar *.gz *.tgz *.bz2 *.xz"},
    {"public.movie", MLX_KEY("视频"), true, "*.mp4 *.mov *.m4v *.avi *.mkv"},
    {"public.audio", MLX_KEY("音频"), true, "*.mp3 *.m4a *.wav *.aac *.amr *.flac"},
};

}  // namespace

QStringList documentTypes() {
    QStringList types;
    for (const TypeFilter& t : kTypes) types << QString::fromLatin1(t.type);
    return types;
}

QString nameFilterOf(const QString& type) {
    for (const TypeFilter& t : kTypes) {
        if (type != QLatin1String(t.type)) continue;
        const QString label = t.lookedUp ? mlxTr(QString::fromUtf8(t.label)) : QString::fromUtf8(t.label);
        // Word, for instance, becomes "Word (*.doc *.docx)". Both places are filled in one arg
        // call, so a percent sign in a translated label is not taken for a placeholder.
        return QStringLiteral("%1 (%2)").arg(label, QString::fromLatin1(t.patterns));
    }
    return QString();
}

QStringList documentNameFilters() {
    QStringList filters;
    for (const QString& type : documentTypes()) filters << nameFilterOf(type);
    return filters;
}

QString pickedDocumentsDir() {
    // cleanPath resolves the ".." in the text alone, so a received folder "/a/received" gives its
    // sibling "/a/picked" without either having to exist.
    return QDir::cleanPath(FileManager::getReceivedFileSavedDir() + QStringLiteral("/../picked"));
}

QString copyPickedDocument(const QString& sourcePath, const QString& pickedRoot) {
    const QFileInfo source(sourcePath);
    if (!source.isFile() || pickedRoot.isEmpty()) return QString();
    // The time alone could repeat for two picks in the same millisecond; the eight random hex
    // digits keep their folders apart.
    const QString folderName = QString::number(QDateTime::currentMSecsSinceEpoch()) + QLatin1Char('-') +
                               QUuid::createUuid().toString(QUuid::Id128).left(8);
    QDir root(pickedRoot);
    // mkpath also creates the root and its missing parents, so the first pick needs no setup.
    if (!root.mkpath(folderName)) return QString();
    const QString target = QDir(root.filePath(folderName)).filePath(FileMeta::safeFileName(source.fileName()));
    if (!QFile::copy(source.absoluteFilePath(), target)) return QString();
    // QFile::copy carries over the source's permissions, so a read-only document would otherwise
    // leave a read-only copy.
    QFile::setPermissions(target, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    return target;
}

bool isStreamable(const QString& address) {
    const QUrl url(address.trimmed());
    const QString scheme = url.scheme().toLower();
    // The host check turns away text such as "http:clip.mp4", which parses as a URL but names no
    // server.
    return url.isValid() && !url.host().isEmpty() && (scheme == u"http" || scheme == u"https");
}

QString videoPlaybackAddress(const QString& media) {
    if (isStreamable(media)) return QUrl(media.trimmed()).toString(QUrl::FullyEncoded);
    return FileMeta::safeFileName(media);
}

}  // namespace chat::TalkFiles
