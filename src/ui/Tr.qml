pragma Singleton
import QtQml
import IMClient.UI

// The string lookup for QML: text: Tr.tr("确定"). Reading the language inside tr() ties every
// binding that calls it to the language, so a change looks the texts up again.
QtObject {
    readonly property string language: MLXStrings.language

    function tr(key) {
        return language.length >= 0 ? MLXStrings.lookup(key) : key
    }
}
