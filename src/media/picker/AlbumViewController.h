#pragma once
// The album: our own picker over the user's Pictures or Videos folder, presented over the asking
// screen: a grid of the folder's pictures or videos, newest first, a tap selects (up to the
// limit; one replaces the other when the limit is one), "完成" hands the selection over in the
// order chosen and "取消" gives nothing.

#include "media/picker/AlbumPicker.h"
#include "shell/navigation/BaseViewController.h"

#include <QStringList>
#include <QUrl>

class AlbumViewController : public BaseViewController {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made in C++")
    Q_PROPERTY(QUrl folder READ folder CONSTANT)
    Q_PROPERTY(QStringList nameFilters READ nameFilters CONSTANT)
    Q_PROPERTY(bool multiple READ multiple CONSTANT)
    Q_PROPERTY(QStringList files READ files NOTIFY filesChanged)          // file URLs
    Q_PROPERTY(QList<int> selection READ selection NOTIFY selectionChanged)
    Q_PROPERTY(bool videos READ videos CONSTANT)

public:
    AlbumViewController(AlbumPicker::Kind kind, int maxCount, bool allowGif, AlbumPicker::Done done);

    QUrl folder() const;
    QStringList nameFilters() const;
    bool multiple() const { return maxCount_ > 1; }
    bool videos() const { return kind_ == AlbumPicker::Kind::Videos; }
    QStringList files() const;
    QList<int> selection() const { return selection_; }
    Q_INVOKABLE void toggle(int index);
    // The file name of an item (videos show it).
    Q_INVOKABLE QString nameAt(int index) const;
    Q_INVOKABLE void confirm();
    // Another folder (tests; the user's own by default).
    void setFolder(const QString& dir);
    void viewDidLoad() override;

private:
    void reload();

public:
    // The chosen files (local paths or file URLs); more than the limit are cut off.
    Q_INVOKABLE void picked(const QList<QUrl>& files);
    Q_INVOKABLE void cancel();

    // The picture and video suffixes the album offers.
    static QStringList pictureSuffixes(bool allowGif);
    static QStringList videoSuffixes();

private:
    AlbumPicker::Kind kind_;
    int maxCount_;
    bool allowGif_;
    AlbumPicker::Done done_;
    QString dir_;
    QStringList paths_;
    QList<int> selection_;
    bool loaded_ = false;

signals:
    void filesChanged();
    void selectionChanged();
};
