#pragma once
// Diagnostic output of the whole client.
//
// Every line goes to standard output as three lines: function, source line, text
// ("%s 第%d行 \n %s\n\n"). Secrets never reach the output: the values of secret keys
// (tokens, passwords, pay passwords) and card numbers are masked wherever they appear,
// in JSON text, in map text forms and in "key=value" pairs.

#include <QString>
#include <QVariant>
#include <functional>

namespace Log {

// Writes one diagnostic entry. Use the IMLOG macro rather than calling this directly.
void write(const char* function, int line, const QString& text);

// The sqlite failure line: "[sqlite-ErrorDebug-<tag>] errorMsg=<msg>, errorCode=<code>".
void sqliteError(const char* function, int line, const QString& tag, const QString& msg, int code);

// The text with every secret value replaced by "******". Exposed for tests and for code
// that shows diagnostic text elsewhere.
QString maskSecrets(const QString& text);

// True for a key whose value must never be logged ("accessToken", "token", "password",
// "pwd", "payPassword", card numbers and their spellings).
bool isSecretKey(const QString& key);

// Replaces where output goes (standard output by default); nullptr restores it. For tests.
using Sink = std::function<void(const QString& entry)>;
void setSink(Sink sink);

// Turns output off or on (on by default).
void setEnabled(bool enabled);

}  // namespace Log

#define IMLOG(text) ::Log::write(__func__, __LINE__, (text))
#define IMLOG_SQLITE(tag, msg, code) ::Log::sqliteError(__func__, __LINE__, (tag), (msg), (code))
