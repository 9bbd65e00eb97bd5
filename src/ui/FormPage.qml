import QtQuick
import IMClient.UI

// A form screen's page: its fields (FormField, rows, notes) in a column 29 points inside the edges
// of a white page, and the main button under them; a tap on the page closes the keyboard. The
// button is dimmed and takes no tap while the screen is busy.
// FormPage { buttonTitle: Tr.tr("完成"); busy: controller.busy; onSubmitted: controller.doSave()
//            FormField { ... } }
Rectangle {
    id: root
    default property alias fields: column.data
    property string buttonTitle
    property bool busy: false
    property real buttonGap: 100  // between the last field and the button
    signal submitted()

    color: Theme.white

    MouseArea {
        objectName: "formBackground"
        anchors.fill: parent
        onClicked: root.forceActiveFocus()
    }
    Column {
        id: column
        objectName: "formFields"
        x: 29
        y: 16
        width: root.width - 58
        spacing: 8
    }
    DoneButton {
        objectName: "formSubmit"
        visible: root.buttonTitle.length > 0
        x: 20
        y: column.y + column.height + root.buttonGap
        width: root.width - 40
        radius: 22
        title: root.buttonTitle
        opacity: root.busy ? 0.6 : 1
        enabled: !root.busy
        onClicked: if (!root.busy) root.submitted()
    }
}
