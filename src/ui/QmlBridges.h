#pragma once
// What every QML view reaches besides its controller: the string lookup (MLXStrings, wrapped by
// the Tr singleton so that a language change looks every text up again), the scaled font factory
// (Fonts) and switches for the whole interface (UiSettings).

#include <QFont>
#include <QObject>
#include <QtQml/qqmlregistration.h>

class LocalizedStrings : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(MLXStrings)
    QML_SINGLETON
    // The table that answers lookups; changes whenever the language may have changed.
    Q_PROPERTY(QString language READ language NOTIFY languageChanged)

public:
    explicit LocalizedStrings(QObject* parent = nullptr);
    QString language() const;
    Q_INVOKABLE QString lookup(const QString& key) const;
    Q_INVOKABLE QString userLanguage() const;
    Q_INVOKABLE void setUserLanguage(const QString& code);

signals:
    void languageChanged();
};

class FontFactory : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(Fonts)
    QML_SINGLETON
    Q_PROPERTY(double scale READ scale CONSTANT)

public:
    using QObject::QObject;
    double scale() const;
    Q_INVOKABLE QFont system(double size) const;
    Q_INVOKABLE QFont bold(double size) const;
    Q_INVOKABLE QFont named(const QString& name, double size) const;
    // weight: a QFont weight (100 to 900).
    Q_INVOKABLE QFont weighted(double size, int weight) const;
};

class UiSettings : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    // Show and hide animations; off for screenshots and tests so that a grab shows the end state.
    Q_PROPERTY(bool animations READ animations CONSTANT)

public:
    using QObject::QObject;
    static bool animations();
    static void setAnimationsEnabled(bool enabled);
};
