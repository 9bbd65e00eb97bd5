/*
 * Gives QML access to the string table, the fonts and a process-wide animation switch. The string
 * and font calls go straight to the foundation classes and store nothing here; the switch is the
 * only state this code holds itself.
 */
#include "ui/QmlBridges.h"

#include "foundation/CustomFontSizeTool.h"
#include "foundation/MLXLanguageManager.h"

#include <atomic>

LocalizedStrings::LocalizedStrings(QObject* parent) : QObject(parent) {
    // Passes the notifier's signal on as the NOTIFY of `language`, so QML bindings that read it
    // are evaluated again.
    connect(LanguageNotifier::instance(), &LanguageNotifier::languageChanged, this,
            &LocalizedStrings::languageChanged);
}

QString LocalizedStrings::language() const { return MLXBundle::effectiveTable(); }

QString LocalizedStrings::lookup(const QString& key) const { return MLXBundle::localizedStringForKey(key); }

QString LocalizedStrings::userLanguage() const { return MLXLanguageManager::userLanguage(); }

void LocalizedStrings::setUserLanguage(const QString& code) { MLXLanguageManager::setUserLanguage(code); }

double FontFactory::scale() const { return CustomFontSizeTool::getScaleCoefficient(); }

QFont FontFactory::system(double size) const { return UIFont::systemFontOfSize(size); }

QFont FontFactory::bold(double size) const { return UIFont::boldSystemFontOfSize(size); }

QFont FontFactory::named(const QString& name, double size) const { return UIFont::fontWithName(name, size); }

QFont FontFactory::weighted(double size, int weight) const {
    return UIFont::systemFontOfSize(size, QFont::Weight(weight));
}

namespace {
std::atomic<bool> animationsEnabled{true};
}

bool UiSettings::animations() { return animationsEnabled; }

// `animations` is a CONSTANT property, so QML is not told of a change; set this before the views
// that read it load.
void UiSettings::setAnimationsEnabled(bool enabled) { animationsEnabled = enabled; }
