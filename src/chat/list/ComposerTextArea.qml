import QtQuick
import QtQuick.Controls
import IMClient.UI
import IMClient.Chat

// The message composer: a TextArea over the composer's document (ChatComposerTextView), with the
// placeholder drawn while it is empty and every paste going through the composer's paste gate.
TextArea {
    id: area
    required property ChatComposerTextView composer

    font: composer.font
    color: Theme.input.composerText
    textFormat: TextEdit.PlainText
    wrapMode: TextEdit.Wrap
    selectByMouse: true
    // The text container's insets plus the line's own padding.
    topPadding: 7
    bottomPadding: 5
    leftPadding: 7
    rightPadding: 7
    background: Rectangle {
        color: Theme.input.composer
        radius: 4
        border.width: 1  // half a point on the phone's two-pixel points
        border.color: Theme.input.composerBorder
    }

    Component.onCompleted: area.composer.textDocument = area.textDocument
    onCursorPositionChanged: area.composer.cursorPosition = area.cursorPosition
    onSelectionStartChanged: area.composer.selectionStart = area.selectionStart
    onSelectionEndChanged: area.composer.selectionEnd = area.selectionEnd
    onActiveFocusChanged: area.composer.editing = area.activeFocus

    Keys.onPressed: (event) => {
        if (event.matches(StandardKey.Paste)) {
            event.accepted = true
            area.composer.paste(area)
        }
    }

    Connections {
        target: area.composer
        function onCursorMoved(position) {
            area.cursorPosition = position
        }
        function onFocusRequested(focus) {
            if (focus)
                area.forceActiveFocus()
            else
                area.focus = false
        }
    }

    TextLabel {
        objectName: "composerPlaceholder"
        visible: area.composer.placeHolderShown
        x: area.composer.placeHolderInsetX
        y: area.composer.placeHolderInsetY
        width: Math.max(0, area.width - 2 * x)
        height: Math.max(0, area.height - 2 * y)
        text: area.composer.placeHolder
        font: area.composer.font
        color: area.composer.placeHolderTextColor
        elide: Text.ElideRight
        maximumLineCount: 1
    }
}
