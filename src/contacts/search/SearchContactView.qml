import QtQuick
import IMClient.UI
import IMClient.Contacts

// The friend and group search: the blue bar with the field, the results under the header
// "群组/联系人" (hidden while the field is empty), and the picture card of the forward use.
Rectangle {
    id: root
    required property SearchContactViewController controller
    color: Theme.contactSearch.background

    Connections {
        target: root.controller
        function onEndEditing() { field.endEditing() }
    }

    Rectangle {
        id: bar
        width: root.width
        height: 50
        color: Theme.brand
        SearchField {
            id: field
            x: 7
            y: 7
            width: parent.width - 14
            onEdited: (text) => root.controller.textFieldTextDidChange(text)
            onAccepted: field.endEditing()
        }
    }
    ListView {
        id: list
        objectName: "searchResults"
        anchors.top: bar.bottom
        anchors.bottom: parent.bottom
        width: root.width
        visible: root.controller.listVisible
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        model: root.controller.rows
        header: Rectangle {
            width: ListView.view.width
            height: 45
            color: Theme.white
            TextLabel {
                x: 15
                y: 15
                width: 200
                height: 20
                text: Tr.tr("群组/联系人")
                color: Theme.contactSearch.header
                font: Fonts.system(16)
            }
            Rectangle {
                x: 15
                y: 44
                width: parent.width - 15
                height: 1
                color: Theme.contactSearch.headerLine
            }
        }
        delegate: ContactTableCell {
            required property int index
            required name
            required avatar
            width: ListView.view.width
            onClicked: root.controller.selectRow(index)
        }
        Rectangle {
            z: -1
            anchors.fill: parent
            color: Theme.white
        }
    }
    PictureSendCard {
        objectName: "forwardCard"
        anchors.fill: parent
        open: root.controller.cardOpen
        image: root.controller.cardImage
        onCancel: root.controller.cancelClick()
        onSend: root.controller.sendClick()
        onClosed: root.controller.cancelClick()
    }
}
