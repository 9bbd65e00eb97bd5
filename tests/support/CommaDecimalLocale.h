#pragma once
// Makes the process's C numeric locale (LC_NUMERIC) one that writes "," as the decimal point, as
// a user's environment may (Qt sets the C locale from the environment when it starts), for the
// life of the object. It takes an installed German or French locale, or else builds a German one
// once per process with localedef into a temporary folder. Without either it stays inactive and
// says why; tests then skip.

#include <QByteArray>
#include <QString>

namespace testsupport {

class CommaDecimalLocale {
public:
    CommaDecimalLocale();
    ~CommaDecimalLocale();
    CommaDecimalLocale(const CommaDecimalLocale&) = delete;
    CommaDecimalLocale& operator=(const CommaDecimalLocale&) = delete;

    bool active() const { return active_; }
    QString name() const { return name_; }
    // Why no such locale could be set (empty when active).
    QString why() const { return why_; }

private:
    QByteArray previous_;
    bool active_ = false;
    QString name_;
    QString why_;
};

}  // namespace testsupport
