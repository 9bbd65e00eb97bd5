import QtQuick
import IMClient.Shell

// Shows a web page's visual item while this host is on screen. The page keeps its item (and with it
// its history and scroll position) when the host goes; the next host shows it again.
Item {
    id: host
    property WebPage page: null
    property Item shown: null

    function attach() {
        detach()
        if (page && page.item) {
            shown = page.item
            shown.parent = host
            shown.anchors.fill = host
            shown.visible = true
        }
    }
    function detach() {
        if (shown) {
            shown.anchors.fill = undefined
            shown.parent = null
            shown = null
        }
    }

    onPageChanged: attach()
    Connections {
        target: host.page
        ignoreUnknownSignals: true
        function onItemChanged() { host.attach() }
    }
    Component.onCompleted: attach()
    Component.onDestruction: detach()
}
