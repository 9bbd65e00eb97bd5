#pragma once
// The chat screens' file rules: the document types the file picker offers (and the name filters
// of the non-native file dialog made from them), where a picked document is copied before it is
// sent, and which addresses a video may stream from.

#include <QString>
#include <QStringList>

namespace chat {

namespace TalkFiles {

// The fifteen document types, in the picker's order.
QStringList documentTypes();
// The file dialog's name filter of one type ("PDF (*.pdf)"); "(*)" for the catch-all types.
QString nameFilterOf(const QString& type);
// The name filters of documentTypes(), in the same order.
QStringList documentNameFilters();

// Copies a picked document into a folder of its own under `pickedRoot` (one new folder per
// pick, so that neither an earlier pick nor a received file of the same name is ever replaced),
// under the safe base name of its file name. The copy's path, empty when it could not be made.
QString copyPickedDocument(const QString& sourcePath, const QString& pickedRoot);
// The folder picked documents are copied under: "<documents>/mirelux_pro/picked".
QString pickedDocumentsDir();

// Whether an address may be streamed: http or https only (case-insensitive scheme).
bool isStreamable(const QString& address);
// The player's address for a video message's media: the percent-encoded address when it streams,
// else the message's safe base name (a file of the sent-video folder).
QString videoPlaybackAddress(const QString& media);

}  // namespace TalkFiles

}  // namespace chat
