/*
 * Switches LC_NUMERIC to a locale with a decimal comma and puts the old one back on destruction.
 * The constructor first tries installed locales by name, then one compiled by localedef into a
 * temporary folder that later objects in the process reuse. Each attempt is judged by the decimal
 * point actually in force. The setting is process-wide, so objects with overlapping lifetimes must
 * be destroyed in reverse order of creation.
 */
#include "support/CommaDecimalLocale.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <clocale>
#include <cstring>
#include <memory>
#include <mutex>

namespace testsupport {
namespace {

bool commaIsThePoint() {
    const std::lconv* conv = std::localeconv();
    return conv && conv->decimal_point && std::strcmp(conv->decimal_point, ",") == 0;
}

// An unknown name makes setlocale return null and leaves the locale alone. A known one without a
// comma stays set after false is returned, so callers that give up must restore the old locale.
bool trySet(const char* name) { return std::setlocale(LC_NUMERIC, name) && commaIsThePoint(); }

// A German locale built from the system's locale sources, once per process; empty with the reason
// when it cannot be built.
struct BuiltLocale {
    // Removes its folder when destroyed; null means that no locale was built.
    std::unique_ptr<QTemporaryDir> dir;
    QString why;
};

// A failure is remembered like a success: later calls return the same reason without running
// localedef again.
const BuiltLocale& builtLocale() {
    static std::once_flag once;
    static BuiltLocale built;
    std::call_once(once, [] {
        const QString localedef = QStandardPaths::findExecutable(QStringLiteral("localedef"));
        if (localedef.isEmpty()) {
            built.why = QStringLiteral("no comma-decimal locale installed and no localedef to build one");
            return;
        }
        if (!QFileInfo::exists(QStringLiteral("/usr/share/i18n/locales/de_DE"))) {
            built.why = QStringLiteral("no comma-decimal locale installed and no locale sources to build one "
                                       "(/usr/share/i18n/locales, Debian package \"locales\")");
            return;
        }
        auto dir = std::make_unique<QTemporaryDir>();
        QProcess p;
        // Latin-1 builds in a fraction of the time UTF-8 takes; only the numbers matter here.
        p.start(localedef, {QStringLiteral("-i"), QStringLiteral("de_DE"), QStringLiteral("-f"),
                            QStringLiteral("ISO-8859-1"), dir->filePath(QStringLiteral("de_DE"))});
        // The build is judged by the file it had to produce, not by the exit code.
        if (!p.waitForFinished(60000) || !QFileInfo::exists(dir->filePath(QStringLiteral("de_DE/LC_NUMERIC")))) {
            built.why = QStringLiteral("localedef could not build de_DE: %1")
                            .arg(QString::fromLocal8Bit(p.readAllStandardError()).trimmed());
            return;
        }
        built.dir = std::move(dir);
    });
    return built;
}

}  // namespace

CommaDecimalLocale::CommaDecimalLocale() {
    const char* current = std::setlocale(LC_NUMERIC, nullptr);
    // Copied because a later setlocale call may overwrite the returned string.
    previous_ = current ? QByteArray(current) : QByteArray("C");
    for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "fr_FR.utf8", "de_DE", "fr_FR"}) {
        if (trySet(name)) {
            active_ = true;
            name_ = QString::fromLatin1(name);
            return;
        }
    }
    const BuiltLocale& built = builtLocale();
    if (!built.dir) {
        std::setlocale(LC_NUMERIC, previous_.constData());
        why_ = built.why;
        return;
    }
    // The search path applies only while the locale is loaded; later changes find the system's.
    const QByteArray locpath = qgetenv("LOCPATH");
    // qgetenv gives an empty array for both an unset and an empty variable, so this flag decides
    // between restoring and unsetting.
    const bool hadLocpath = qEnvironmentVariableIsSet("LOCPATH");
    qputenv("LOCPATH", QFile::encodeName(built.dir->path()));
    active_ = trySet("de_DE");
    if (hadLocpath) qputenv("LOCPATH", locpath);
    else qunsetenv("LOCPATH");
    if (active_) {
        name_ = QStringLiteral("de_DE (built)");
    } else {
        std::setlocale(LC_NUMERIC, previous_.constData());
        why_ = QStringLiteral("the built de_DE locale does not load");
    }
}

CommaDecimalLocale::~CommaDecimalLocale() {
    // When inactive, the constructor has already put the old locale back.
    if (active_) std::setlocale(LC_NUMERIC, previous_.constData());
}

}  // namespace testsupport
