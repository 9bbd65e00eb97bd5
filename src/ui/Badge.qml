import QtQuick
import IMClient.UI

// The unread count badge by name: Badge { value: "12"; muted: model.muted }. An empty value draws
// a dot; the badge is as big as its value needs (MLBadgeView).
MLBadgeView {
    id: root
    property string value
    property bool muted: false
    badgeValue: value
    badgeBackgroundColor: muted ? Theme.badgeMuted : Theme.badge
    badgeTextColor: Theme.white
    badgeTextFont: Fonts.system(12)
}
