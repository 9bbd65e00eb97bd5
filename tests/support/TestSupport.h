#pragma once
// Shared helpers for the tests: a private data folder and a capture of the diagnostic output.

#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <memory>
#include <mutex>

namespace testsupport {

// Points the client's data folder at a fresh temporary folder for the life of the object.
class ScopedDataDir {
public:
    ScopedDataDir();
    ~ScopedDataDir();
    QString path() const { return dir_.path(); }
    QString file(const QString& name) const { return dir_.filePath(name); }

private:
    QTemporaryDir dir_;
};

// Collects every diagnostic entry written while it lives.
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    QStringList entries() const;
    QString all() const { return entries().join(QString()); }
    bool contains(const QString& text) const { return all().contains(text); }

private:
    struct State {
        mutable std::mutex mutex;
        QStringList entries;
    };
    std::shared_ptr<State> state_;
};

// Runs a program and returns its standard output; empty when it cannot be run.
QByteArray runProgram(const QString& program, const QStringList& args, const QByteArray& input = {});

// The user defaults as the next start of the program reads them. Qt keeps the values it wrote in
// memory for the life of the process and reads a settings file again only once it changed on
// disk, so the file is changed (a blank line) before the settings are reopened.
void rereadUserDefaultsFromDisk();

}  // namespace testsupport
