import QtQuick
import QtQuick.Layouts
import IMClient.UI
import IMClient.Shell

// The main tab bar: one navigation stack per tab over four tab items with their badges. A tab's
// stack view is made when the tab is first selected and kept from then on, so a tab shows its
// screens as they were left. The bar hides while a pushed screen is on top of the selected tab.
Item {
    id: root
    required property MainTabsViewController controller
    readonly property real tabBarHeight: Theme.tabBarHeight

    StackLayout {
        id: tabStacks
        objectName: "tabStacks"
        anchors.top: parent.top
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: tabBar.visible ? tabBar.top : parent.bottom
        currentIndex: root.controller ? root.controller.selectedIndex : 0
        Repeater {
            model: root.controller ? root.controller.count : 0
            delegate: Loader {
                id: tabStack
                required property int index
                objectName: "tabNavigation" + tabStack.index
                property bool selectedOnce: false
                readonly property bool selected: root.controller !== null && root.controller.selectedIndex === tabStack.index
                onSelectedChanged: if (tabStack.selected) tabStack.selectedOnce = true
                Component.onCompleted: tabStack.selectedOnce = tabStack.selected
                active: tabStack.selectedOnce
                sourceComponent: NavigationView {
                    navigation: root.controller ? root.controller.tab(tabStack.index) : null
                }
            }
        }
    }

    Rectangle {
        id: tabBar
        objectName: "tabBar"
        visible: root.controller !== null && !root.controller.tabBarHidden
        anchors.bottom: parent.bottom
        width: root.width
        height: root.tabBarHeight
        color: Theme.tabBar.background
        Rectangle { width: parent.width; height: Theme.separatorWidth; color: Theme.tabBar.line }

        Row {
            anchors.fill: parent
            Repeater {
                model: root.controller ? root.controller.count : 0
                delegate: Item {
                    id: item
                    required property int index
                    readonly property bool selected: root.controller.selectedIndex === item.index
                    readonly property string badge: item.index === 0 ? root.controller.messageBadge
                                                    : item.index === 1 ? root.controller.friendBadge : ""
                    objectName: "tab" + item.index
                    width: tabBar.width / root.controller.count
                    height: tabBar.height

                    Icon {
                        id: icon
                        objectName: "tabIcon" + item.index
                        anchors.horizontalCenter: parent.horizontalCenter
                        y: 5
                        size: 25
                        name: root.controller.imageNames[item.index] || ""
                        color: item.selected ? Theme.tabBar.selected : Icons.colour(icon.name)
                    }
                    MLBadgeView {
                        objectName: "tabBadge" + item.index
                        visible: item.badge !== ""
                        x: icon.x + icon.width - width / 2
                        y: 2
                        badgeValue: item.badge
                        badgeBackgroundColor: Theme.tabBar.badge
                    }
                    TextLabel {
                        anchors.horizontalCenter: parent.horizontalCenter
                        anchors.bottom: parent.bottom
                        anchors.bottomMargin: 3
                        color: item.selected ? Theme.tabBar.selected : Theme.tabBar.normal
                        font: Fonts.system(11)
                        text: root.controller.titles[item.index] || ""
                    }
                    MouseArea {
                        anchors.fill: parent
                        onClicked: root.controller.selectedIndex = item.index
                    }
                }
            }
        }
    }

    // The floating web ball: the stored picture over a placeholder; it can be dragged anywhere.
    Rectangle {
        id: ball
        objectName: "floatingBall"
        visible: root.controller !== null && root.controller.floatingBallVisible
        x: root.width - width
        y: 150
        width: 40
        height: 40
        radius: 20
        // Faded while it rests.
        opacity: ballArea.drag.active ? 1 : 0.6
        color: Theme.brand
        clip: true
        Icon {
            anchors.centerIn: parent
            size: 24
            name: "float_ball"
            visible: ballImage.status !== Image.Ready
        }
        Image {
            id: ballImage
            objectName: "floatingBallImage"
            anchors.fill: parent
            fillMode: Image.PreserveAspectCrop
            source: root.controller ? root.controller.floatingBallImage : ""
        }
        MouseArea {
            id: ballArea
            objectName: "floatingBallArea"
            anchors.fill: parent
            drag.target: ball
            drag.minimumX: 0
            drag.maximumX: root.width - ball.width
            drag.minimumY: 0
            drag.maximumY: root.height - ball.height
            onClicked: root.controller.tapFloatingBall()
            onPositionChanged: if (drag.active) root.controller.floatingBallMoved(Qt.rect(ball.x, ball.y, ball.width, ball.height), false)
            onReleased: if (drag.active) root.controller.floatingBallMoved(Qt.rect(ball.x, ball.y, ball.width, ball.height), true)
        }
    }
}
