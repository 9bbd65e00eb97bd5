#pragma once
// One local file, titled with the given name: PDF pages (through the QtQuick.Pdf import, loaded
// only by this screen), a picture, the first 1 MiB of a text file as plain text, and otherwise a
// panel with an icon, the name and the size. The bar's share button hands the file to the
// desktop's default application for it (FileSharer); when none takes it nothing shows.

#include "shell/navigation/BaseViewController.h"

#include <QImage>
#include <QUrl>
#include <memory>

class FileSharer {
public:
    virtual ~FileSharer() = default;
    // False when no application takes the file.
    virtual bool share(const QString& path) = 0;
    static std::shared_ptr<FileSharer> createDefault();
};

class DocumentPreviewController : public BaseViewController {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made in C++")
    Q_PROPERTY(QString kind READ kind NOTIFY previewChanged)   // "pdf", "picture", "text", "unknown", "missing"
    Q_PROPERTY(QUrl fileUrl READ fileUrl NOTIFY previewChanged)
    Q_PROPERTY(QImage picture READ picture NOTIFY previewChanged)
    Q_PROPERTY(QString text READ text NOTIFY previewChanged)
    Q_PROPERTY(bool textCut READ textCut NOTIFY previewChanged)
    Q_PROPERTY(QString fileName READ fileName CONSTANT)
    Q_PROPERTY(QString sizeText READ sizeText NOTIFY previewChanged)
    Q_PROPERTY(QString iconName READ iconName NOTIFY previewChanged)  // the panel's picture

public:
    static constexpr qint64 kTextLimit = 1048576;

    // localURL: a file URL or a local path.
    DocumentPreviewController(const QString& localURL, QString fileName, std::shared_ptr<FileSharer> sharer = nullptr);

    void setLocalURL(const QString& localURL);
    QString localPath() const { return path_; }
    QString kind() const { return kind_; }
    QUrl fileUrl() const { return QUrl::fromLocalFile(path_); }
    QImage picture() const { return picture_; }
    QString text() const { return text_; }
    bool textCut() const { return textCut_; }
    QString fileName() const { return fileName_; }
    QString sizeText() const { return sizeText_; }
    QString iconName() const {
        return kind_ == QLatin1String("missing") ? QStringLiteral("doc_missing") : QStringLiteral("doc_unknown");
    }

    // "532 B", "12.3 KB", "4.0 MB", "1.20 GB".
    static QString formatSize(qint64 bytes);

    void copyToOtherApp();

signals:
    void previewChanged();

private:
    void reload();

    QString path_;
    QString fileName_;
    std::shared_ptr<FileSharer> sharer_;
    QString kind_;
    QImage picture_;
    QString text_;
    bool textCut_ = false;
    QString sizeText_;
};
