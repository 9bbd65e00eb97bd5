#pragma once
// What the log keeps of an IM packet at the default level: its route, types, fingerprints, ids,
// sequence number, time and states, the length of its text and its size, never the text, names,
// file names or media addresses it carries (those are logged whole, masked, at the Debug level).

#include <QByteArray>
#include <QString>

namespace PacketLog {

// "route=2 msgType=5 type=0 fp=... fid=... tid=... gId=... txt=<12 chars> (345 bytes)".
QString describe(const QByteArray& frame);

}  // namespace PacketLog
