import QtQuick
import QtQuick.Templates as T
import IMClient.UI
import IMClient.Shell

// One navigation stack: the bar (the top screen's title or title view, the back button on pushed
// screens, the screen's bar buttons) over a StackView with one page per screen on the stack. A
// page, and the screen's view in it, lives as long as its screen is on the stack. The back swipe
// from the left edge pops a pushed screen; a stack this one presents is drawn over the window.
// The C++ stack decides everything; this view only follows it.
Item {
    id: root
    required property NavigationController navigation
    readonly property BaseViewController screen: root.navigation ? root.navigation.topViewController : null
    readonly property NavigationItem navItem: root.screen ? root.screen.navigationItem : null
    readonly property real barHeight: Theme.barHeight
    readonly property real buttonSize: 44
    // The bar buttons of a screen: at least this wide, inset from the bar's edges.
    readonly property real itemWidth: 32
    readonly property real itemInset: 6
    // The width kept free of buttons on both sides of the title.
    readonly property real sideWidth: Math.max(leftButtons.x + leftButtons.width, rightButtons.width + root.itemInset)
    readonly property int duration: 250
    // The screens whose pages are on the StackView, bottom first.
    property var shown: []

    Rectangle {
        anchors.fill: parent
        color: Theme.white
    }

    Rectangle {
        id: bar
        objectName: "navigationBar"
        // Hidden only by the top screen's navigation item.
        visible: root.navigation !== null && !(root.navItem !== null && root.navItem.barHidden)
        // No touches while the screen takes none (a recording runs).
        enabled: root.navItem === null || root.navItem.barInteractive
        z: 1
        width: root.width
        height: root.barHeight
        color: Theme.bar.background

        TextLabel {
            objectName: "navigationTitle"
            visible: root.navItem === null || root.navItem.titleView.toString() === ""
            anchors.horizontalCenter: parent.horizontalCenter
            anchors.bottom: parent.bottom
            anchors.bottomMargin: 12
            width: Math.min(implicitWidth, root.width - 2 * root.sideWidth - 16)
            horizontalAlignment: Text.AlignHCenter
            elide: Text.ElideRight
            color: Theme.bar.title
            font: Fonts.system(18)
            text: root.screen ? root.screen.title : ""
        }
        Loader {
            id: titleView
            objectName: "navigationTitleView"
            x: root.sideWidth
            y: bar.height - root.buttonSize
            width: bar.width - 2 * root.sideWidth
            height: root.buttonSize
            readonly property url url: root.navItem ? root.navItem.titleView : ""
            onUrlChanged: {
                if (url.toString() === "") setSource("")
                else setSource(url, { controller: root.screen })
            }
        }

        Row {
            id: leftButtons
            x: back.visible ? 0 : root.itemInset
            y: bar.height - root.buttonSize
            height: root.buttonSize
            Item {
                id: back
                objectName: "navigationBack"
                visible: root.screen !== null && root.screen.hasBackButton && root.navigation.depth > 1
                         && !(root.navItem !== null && root.navItem.hidesBackButton)
                width: root.buttonSize
                height: root.buttonSize
                onVisibleChanged: leftButtons.forceLayout()
                Icon {
                    anchors.centerIn: parent
                    name: "nav_back"
                    size: 22
                }
                MouseArea {
                    anchors.fill: parent
                    onClicked: root.screen.backBtnPressed()
                }
            }
            Repeater {
                model: root.navItem ? root.navItem.leftItems : []
                delegate: barButton
                onItemAdded: leftButtons.forceLayout()
            }
        }
        Row {
            id: rightButtons
            anchors.right: parent.right
            anchors.rightMargin: root.itemInset
            y: bar.height - root.buttonSize
            height: root.buttonSize
            layoutDirection: Qt.RightToLeft
            Repeater {
                model: root.navItem ? root.navItem.rightItems : []
                delegate: barButton
                onItemAdded: rightButtons.forceLayout()
            }
        }
    }

    Component {
        id: barButton
        Item {
            id: button
            required property BarButtonItem modelData
            objectName: button.modelData.name
            width: Math.max(root.itemWidth, (label.visible ? label.implicitWidth : 0) + 16)
            height: root.buttonSize
            // The buttons are placed at once, not at the next frame.
            onWidthChanged: if (button.parent) button.parent.forceLayout()
            opacity: button.modelData.enabled ? 1 : 0.5
            TextLabel {
                id: label
                visible: button.modelData.icon === ""
                anchors.centerIn: parent
                color: Theme.bar.title
                font: button.modelData.bold ? Fonts.bold(button.modelData.textSize) : Fonts.system(button.modelData.textSize)
                text: button.modelData.text
            }
            Icon {
                objectName: button.modelData.name + "Icon"
                visible: button.modelData.icon !== ""
                anchors.centerIn: parent
                size: Theme.iconSize
                name: button.modelData.icon
            }
            MouseArea {
                anchors.fill: parent
                enabled: button.modelData.enabled
                onClicked: button.modelData.trigger()
            }
        }
    }

    T.StackView {
        id: stack
        objectName: "screenStack"
        anchors.top: bar.visible ? bar.bottom : parent.top
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        clip: true

        pushEnter: Transition { XAnimator { from: stack.width; to: 0; duration: root.duration; easing.type: Easing.OutCubic } }
        pushExit: Transition { XAnimator { from: 0; to: -stack.width * 0.3; duration: root.duration; easing.type: Easing.OutCubic } }
        // From wherever the back swipe left the pages.
        popEnter: Transition { XAnimator { to: 0; duration: root.duration; easing.type: Easing.OutCubic } }
        popExit: Transition { XAnimator { to: stack.width; duration: root.duration; easing.type: Easing.OutCubic } }
        replaceEnter: Transition { XAnimator { from: stack.width; to: 0; duration: root.duration; easing.type: Easing.OutCubic } }
        replaceExit: Transition { XAnimator { from: 0; to: -stack.width * 0.3; duration: root.duration; easing.type: Easing.OutCubic } }
    }

    // One screen's page: its view, made once, kept while the page is on the StackView.
    Component {
        id: page
        Item {
            id: pageItem
            objectName: "screenPage"
            property BaseViewController screen
            Loader {
                id: view
                objectName: "screenView"
                anchors.fill: parent
            }
            Component.onCompleted: {
                pageItem.screen.viewAttached()
                view.setSource(pageItem.screen.viewUrl, { controller: pageItem.screen })
            }
            Component.onDestruction: if (pageItem.screen) pageItem.screen.viewDetached()
        }
    }

    // Brings the StackView to the stack's screens: pops, pushes or replaces what differs.
    function sync() {
        const screens = root.navigation ? root.navigation.screens : []
        let k = 0
        while (k < root.shown.length && k < screens.length && root.shown[k] === screens[k]) ++k
        if (k === root.shown.length && k === screens.length) return
        const animated = UiSettings.animations && root.navigation !== null && root.navigation.lastAnimated
                         && root.shown.length > 0
        const replacing = k < root.shown.length
        if (k === screens.length) {
            if (k === 0) stack.clear()
            else stack.pop(stack.get(k - 1), animated ? T.StackView.PopTransition : T.StackView.Immediate)
        } else {
            const last = screens.length - 1
            for (let i = k; i <= last; ++i) {
                const op = i === last && animated ? (replacing ? T.StackView.ReplaceTransition : T.StackView.PushTransition)
                                                  : T.StackView.Immediate
                if (i === k && replacing)
                    stack.replace(k === 0 ? null : stack.get(k), page, { screen: screens[i] }, op)
                else
                    stack.push(page, { screen: screens[i] }, op)
            }
        }
        root.shown = screens.slice()
        if (!animated && stack.currentItem) stack.currentItem.x = 0
    }
    Connections {
        target: root.navigation
        function onStackChanged() { root.sync() }
    }
    onNavigationChanged: {
        stack.clear()
        root.shown = []
        root.sync()
    }
    Component.onCompleted: root.sync()

    // ---- the back swipe ----
    // Under the pages, so that a tap near the edge still reaches the screen's view; a drag that
    // starts on the edge takes the pointer over from it.
    Item {
        id: edge
        objectName: "backSwipeEdge"
        anchors.top: stack.top
        anchors.bottom: stack.bottom
        x: 0
        z: -1
        width: 20
        enabled: root.navigation !== null && root.navigation.depth > 1
                 && (root.navItem === null || root.navItem.barInteractive)
        property bool swiping: false
        property real dx: 0
        property Item below: null

        function settle(item, x, hideAfter) {
            if (!item) return
            if (UiSettings.animations) {
                settleAnimation.target = item
                settleAnimation.to = x
                settleAnimation.hideAfter = hideAfter
                settleAnimation.restart()
            } else {
                item.x = x
                if (hideAfter) item.visible = false
            }
        }

        DragHandler {
            id: drag
            target: null
            yAxis.enabled: false
            onActiveChanged: {
                const p = drag.centroid.scenePosition
                if (drag.active) {
                    edge.swiping = root.navigation.beginBackSwipe(p)
                    if (!edge.swiping) return
                    edge.dx = 0
                    edge.below = stack.get(stack.depth - 2)
                    if (edge.below) {
                        edge.below.x = -stack.width * 0.3
                        edge.below.visible = true
                    }
                    return
                }
                if (!edge.swiping) return
                edge.swiping = false
                const completed = edge.dx > stack.width / 2
                const top = stack.currentItem
                const below = edge.below
                edge.below = null
                root.navigation.endBackSwipe(completed, false)
                if (stack.currentItem === top) {
                    // Not popped: the pages slide back.
                    edge.settle(top, 0, false)
                    edge.settle(below, -stack.width * 0.3, true)
                } else if (below) {
                    below.x = 0
                }
            }
            onCanceled: {
                if (!edge.swiping) return
                edge.swiping = false
                root.navigation.endBackSwipe(false, true)
                if (stack.currentItem) stack.currentItem.x = 0
                if (edge.below) edge.below.visible = false
                edge.below = null
            }
            onTranslationChanged: {
                if (!edge.swiping) return
                edge.dx = Math.max(0, drag.translation.x)
                if (stack.currentItem) stack.currentItem.x = edge.dx
                if (edge.below) edge.below.x = -stack.width * 0.3 * (1 - edge.dx / stack.width)
                root.navigation.moveBackSwipe(drag.translation.x, drag.centroid.scenePosition)
            }
        }
        NumberAnimation {
            id: settleAnimation
            property bool hideAfter: false
            property: "x"
            duration: root.duration
            easing.type: Easing.OutCubic
            onFinished: if (settleAnimation.hideAfter && settleAnimation.target) settleAnimation.target.visible = false
        }
    }

    // ---- the stack this one presents, over the window ----
    Loader {
        id: presented
        objectName: "presentedNavigation"
        parent: root.Window.contentItem ? root.Window.contentItem : root
        z: 2000
        anchors.fill: parent
        readonly property NavigationController stackShown: root.navigation ? root.navigation.presentedNavigationController : null
        function follow() {
            if (presented.stackShown === null) {
                presented.setSource("")
                return
            }
            presented.setSource("NavigationView.qml", { navigation: presented.stackShown })
            if (UiSettings.animations && root.navigation.presentedAnimated) {
                presentAnimation.target = presented.item
                presentAnimation.from = presented.height
                presentAnimation.restart()
            }
        }
        onStackShownChanged: presented.follow()
        Component.onCompleted: if (presented.stackShown !== null) presented.follow()
    }
    NumberAnimation {
        id: presentAnimation
        property: "y"
        to: 0
        duration: 300
        easing.type: Easing.OutCubic
    }
}
