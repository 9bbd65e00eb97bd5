#pragma once
// The media tools: the web view, pictures, video, files, documents and the QR codes.

#include "shell/media/ImageBrowseModel.h"
#include "shell/navigation/Route.h"
#include "storage/GroupEntity.h"

#include <QObject>
#include <QPointer>
#include <QString>

namespace Routes {

struct WebArgs {
    QString webUrl;
    uint type = 0;  // MX_WebViewController::Type
    QString groupId;
    QString homePathUrl;
    QString plainText = {};  // shown as it is, never loaded (a scanned text that is no web address)
};
struct BigFileViewerArgs {
    QString fileName;
    QString fileDir;
    QString fileMd5;
    qint64 fileLength = 0;
    QString fileUrl;
    bool canDownload = false;
};
struct ImageBrowseArgs {
    ImageBrowseItems browseItemArray;
    int currentIndex = 0;
};
struct PagedImageBrowserArgs {
    ImageBrowseItems items;
    int currentIndex = 0;
    QPointer<QObject> popupDelegate;  // its goToController slot runs when the browser closes on a theme change
};
struct MediaPlayerArgs {
    QString URLString;    // an http(s) address to stream, else a file name in the video folder
    QString originalUrl;  // where the video comes from; an http(s) address is fetched to save it
};
struct DocumentPreviewArgs {
    QString localURL;  // a local file (path or file URL)
    QString fileName;  // the title
};
struct QRCodeArgs {
    QString type;          // "user" (the signed-in user's card) or "group"
    GroupEntityPtr group = {};  // the group of a group card
};

struct Web { static constexpr char name[] = "MX_WebViewController"; using Args = WebArgs; };
struct BigFileViewer { static constexpr char name[] = "BigFileViewerController"; using Args = BigFileViewerArgs; };
struct ImageBrowse { static constexpr char name[] = "ImageBrowseViewController"; using Args = ImageBrowseArgs; };
struct PagedImageBrowser { static constexpr char name[] = "PagedImageBrowser"; using Args = PagedImageBrowserArgs; };
struct MediaPlayer { static constexpr char name[] = "MediaPlayerController"; using Args = MediaPlayerArgs; };
struct DocumentPreview { static constexpr char name[] = "DocumentPreviewController"; using Args = DocumentPreviewArgs; };
struct QRCode { static constexpr char name[] = "QRCodeViewController"; using Args = QRCodeArgs; };
struct ScanQRCode { static constexpr char name[] = "ScanQRCodeViewController"; using Args = NoArgs; };
// The location pickers; the first is the moments publisher's.
struct MyLocation { static constexpr char name[] = "MyLocationViewController"; using Args = NoArgs; };
struct BDlocation { static constexpr char name[] = "BDlocationViewController"; using Args = NoArgs; };

}  // namespace Routes
