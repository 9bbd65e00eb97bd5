#pragma once
// The file picker of the chat screens: the non-native file dialog of the chat view, offering the
// fifteen document types as its name filters. The screen asks for one file and hears back the
// chosen file's path, or nothing when the user cancels. A service of the stack when there is one
// (tests set a fake); without one the screen uses its view's dialog.

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

namespace chat {

class ChatFilePicker {
public:
    virtual ~ChatFilePicker() = default;
    using Picked = std::function<void(const QString& path)>;
    // Opens the picker; `picked` runs once with a local path, `cancelled` when the user gives up.
    virtual void chooseFile(const QStringList& nameFilters, Picked picked, std::function<void()> cancelled) = 0;
};

}  // namespace chat
