import QtQuick
import IMClient.UI
import IMClient.Shell
import IMClient.Contacts

// The full hit list: the blue bar with the back button, the field (search on return) and "取消",
// then one section titled by the kind of hit. A tap outside the rows closes the keyboard.
Rectangle {
    id: root
    required property SearchContactMoreVC controller
    color: Theme.contactSearch.resultBackground

    Connections {
        target: root.controller
        function onEndEditing() { field.endEditing() }
    }

    Rectangle {
        id: bar
        width: root.width
        height: 20 + 54
        color: Theme.brand
        Item {
            objectName: "moreBack"
            x: 2
            y: bar.height - 11 - 30
            width: 30
            height: 30
            Icon {
                anchors.centerIn: parent
                name: "back_nav"
                size: 22
            }
            MouseArea {
                anchors.fill: parent
                onClicked: root.controller.callBack()
            }
        }
        SearchField {
            id: field
            x: 37
            y: bar.height - 10 - 32
            width: bar.width - 37 - cancel.width - 9
            height: 32
            fontSize: 16
            clearButton: true
            text: root.controller.searchText
            onAccepted: root.controller.clickSubmit(field.text)
        }
        Item {
            id: cancel
            objectName: "moreCancel"
            x: bar.width - 5 - width
            y: field.y
            width: Math.max(40, cancelText.implicitWidth + 4)
            height: field.height
            TextLabel {
                id: cancelText
                anchors.centerIn: parent
                text: Tr.tr("取消")
                color: Theme.white
                font: Fonts.system(15)
            }
            MouseArea {
                anchors.fill: parent
                onClicked: root.controller.cancelSearch()
            }
        }
    }
    MouseArea {
        anchors.fill: list
        onClicked: field.endEditing()
    }
    ListView {
        id: list
        objectName: "moreResults"
        anchors.top: bar.bottom
        anchors.bottom: parent.bottom
        width: root.width
        clip: true
        model: root.controller.rows
        header: Rectangle {
            width: ListView.view.width
            height: 36
            color: Theme.contactSearch.resultBackground
            TextLabel {
                x: 15
                anchors.verticalCenter: parent.verticalCenter
                text: root.controller.sectionTitle
                color: Theme.contactSearch.sectionTitle
                font: Fonts.system(14)
            }
        }
        delegate: ChatRecordCell {
            required property int index
            required title
            required content
            required hasContent
            required avatar
            width: ListView.view.width
            onClicked: root.controller.selectRow(index)
        }
    }
}
