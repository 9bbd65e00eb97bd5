#pragma once
// Diagnostic output of the whole client.
//
// Every line goes to standard output as three lines: function, source line, text
// ("%s 第%d行 \n %s\n\n"). Secrets never reach the output: the values of secret keys
// (tokens, passwords, pay passwords) and card numbers are masked wherever they appear,
// in JSON text (escaped JSON inside a JSON text included), in map text forms and in "key=value"
// pairs. Message fingerprints and ids are no secret and stay readable.

#include <QString>
#include <QVariant>
#include <functional>

namespace Log {

// Writes one diagnostic entry. Use the IMLOG macro rather than calling this directly.
void write(const char* function, int line, const QString& text);

// How much is written. At the default level (Info) entries carry ids, types, sizes and states,
// never a message's text, a file name or a media address: those go in Debug entries only
// (IMLOG_DEBUG), written when the level is Debug. The level starts from the variable
// IMCLIENT_LOG_LEVEL ("debug"; anything else is Info).
enum class Level { Info, Debug };
Level level();
void setLevel(Level level);
inline bool debugEnabled() { return level() == Level::Debug; }
// Text that carries content (a message's or notice's words, a file name, a path, a media or
// download address, a request or reply body): itself at the Debug level, else only its length,
// "<12 chars>". Wrap such arguments of IMLOG entries.
QString content(const QString& text);

// The sqlite failure line: "[sqlite-ErrorDebug-<tag>] errorMsg=<msg>, errorCode=<code>".
void sqliteError(const char* function, int line, const QString& tag, const QString& msg, int code);

// The text with every secret value replaced by "******". Exposed for tests and for code
// that shows diagnostic text elsewhere. Takes time linear in the text's length.
QString maskSecrets(const QString& text);

// Whole packets, bodies and texts from peers are cut to this many characters (or bytes) before
// they are logged.
inline constexpr qsizetype kExcerptLength = 4096;

// The text, or its first maxChars characters followed by "…(<size> chars)" when it is longer.
// The cut never splits a surrogate pair, and never keeps the head of a run of digits that goes
// on past it (a card number cut in two would no longer be recognised and masked).
QString excerpt(const QString& text, qsizetype maxChars = kExcerptLength);
// The same for UTF-8 bytes (a frame or a body), with "…(<size> bytes)"; only the kept bytes
// are decoded, and the cut never splits a character.
QString excerpt(const QByteArray& utf8, qsizetype maxBytes = kExcerptLength);

// True for a key whose value must never be logged ("accessToken", "token", "password",
// "pwd", "payPassword", card numbers and their spellings).
bool isSecretKey(const QString& key);

// True for a key whose value is an id (of a user, a group, a conversation, a red packet). Ids
// are no secret and are logged as they are: a long numeric id after such a key ("gId=...",
// "\"groupId\":\"...\"") is never taken for a card number. Log ids after their key.
bool isIdKey(const QString& key);

// Replaces where output goes (standard output by default); nullptr restores it. For tests.
using Sink = std::function<void(const QString& entry)>;
void setSink(Sink sink);

// Turns output off or on (on by default).
void setEnabled(bool enabled);

}  // namespace Log

#define IMLOG(text) ::Log::write(__func__, __LINE__, (text))
// An entry written only at the Debug level; its text is not even built otherwise.
#define IMLOG_DEBUG(text)                                                   \
    do {                                                                    \
        if (::Log::debugEnabled()) ::Log::write(__func__, __LINE__, (text)); \
    } while (0)
#define IMLOG_SQLITE(tag, msg, code) ::Log::sqliteError(__func__, __LINE__, (tag), (msg), (code))
