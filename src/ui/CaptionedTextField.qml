import QtQuick
import IMClient.UI

// A caption above a rounded field (RoundTextField), 5 points apart.
Column {
    id: root
    property string caption
    property alias field: field
    property alias text: field.text
    property alias placeholder: field.placeholder
    property alias inputName: field.inputName
    property alias secure: field.secure
    property alias leftView: field.leftView
    property alias rightView: field.rightView
    signal edited(string text)
    signal editingDone()
    function undoEdit() { field.input.undo() }
    spacing: 5
    TextLabel {
        text: root.caption
        color: Theme.textCaption
        font: Fonts.bold(15)
    }
    RoundTextField {
        id: field
        width: root.width
        height: 40
        radius: 20
        fontSize: 15
        onEdited: (t) => root.edited(t)
        onEditingDone: root.editingDone()
    }
}
