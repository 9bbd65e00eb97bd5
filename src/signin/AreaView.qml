import QtQuick
import IMClient.UI
import IMClient.SignIn

// The calling-code picker: a search field with its button and one row per country or region,
// its name followed directly by its calling code.
Rectangle {
    id: root
    required property AreaViewController controller
    color: Theme.white

    TextInput {
        id: search
        objectName: "areaSearch"
        x: 20
        width: root.width - 65
        height: 45
        verticalAlignment: TextInput.AlignVCenter
        font: Fonts.system(16)
        color: Theme.black
        clip: true
        onTextEdited: root.controller.textFieldDidChangeSelection(text)
        onAccepted: root.controller.textFieldShouldReturn()
        TextLabel {
            anchors.fill: parent
            verticalAlignment: Text.AlignVCenter
            visible: search.text.length === 0 && search.preeditText.length === 0
            text: Tr.tr("请输入国家/地区名")
            color: Theme.textSecondary
            font: Fonts.system(17)
        }
    }
    TextButton {
        objectName: "areaSearchButton"
        anchors.right: parent.right
        width: 45
        height: 45
        icon: "field_search"
        onClicked: root.controller.clickSearch()
    }
    Rectangle {
        id: divider
        y: 45
        width: root.width
        height: 0.5
        color: Theme.signIn.areaLine
    }
    ListView {
        objectName: "areaList"
        anchors.top: divider.bottom
        anchors.bottom: parent.bottom
        width: root.width
        clip: true
        model: root.controller.datas
        delegate: Rectangle {
            required property int index
            required property string rowTitle
            width: ListView.view.width
            height: 45
            TextLabel {
                x: 15
                anchors.verticalCenter: parent.verticalCenter
                text: parent.rowTitle
                color: Theme.black
                font: Fonts.system(16)
            }
            Rectangle {
                anchors.bottom: parent.bottom
                x: 15
                width: parent.width - 15
                height: 0.5
                color: Theme.signIn.areaLine
            }
            MouseArea {
                objectName: "areaRow"
                anchors.fill: parent
                onClicked: root.controller.selectRow(parent.index)
            }
        }
    }
}
