/*
 * Builds the context that rowFor consults, out of the services a screen offers. The user id is
 * read once, while the mute and avatar functions keep the service handles and look their answer up
 * at each call, so a row worked out again sees the present state. A missing service leads to an
 * empty id, "not muted" or no friend's avatar.
 */
#include "shell/tabs/ConversationRowServices.h"

#include "shell/services/ContactsService.h"
#include "shell/services/ConversationsService.h"
#include "shell/services/GroupsService.h"
#include "storage/ChatKinds.h"
#include "ui/AvatarImageProvider.h"

ConversationRowContext conversationRowContext(const ScreenContext& context) {
    ConversationRowContext ctx;
    if (const auto conversations = context.service<ConversationsService>()) ctx.myUserId = conversations->myUserId();
    const auto contacts = context.service<ContactsService>();
    const auto groups = context.service<GroupsService>();
    ctx.isMuted = [contacts, groups](const MessageDto& d) {
        if (!groups) return false;
        const QStringList muted = groups->muteGIdRecords();
        if (d.type == ChatType::kSingle) {
            // A friend missing from the roster counts as not muted.
            const auto f = contacts ? contacts->rosterById(d.tid) : nullptr;
            // The muted list holds conversation ids, so the friend is looked up by tid and
            // compared by gId.
            return f && !f->gId.isEmpty() && muted.contains(f->gId);
        }
        if (d.type == ChatType::kGroup) {
            const auto g = groups->getGroupInfoByGid(d.gId);
            return g && !g->g_id.isEmpty() && muted.contains(g->g_id);
        }
        return false;
    };
    ctx.avatarVersion = [contacts, groups](const MessageDto& d) -> std::optional<qint64> {
        if (d.type == ChatType::kSingle) {
            if (d.tid.isEmpty()) return std::nullopt;
            // The generic silhouette only for a user the device has no record of.
            const ui::AvatarImages& avatars = ui::AvatarImages::instance();
            // When the avatar provider has identities, they alone decide; the roster is asked only
            // without them.
            if (avatars.hasIdentities()) {
                const ui::AvatarImages::Identity who = avatars.identity(d.tid);
                return who.known ? std::optional<qint64>(who.version) : std::nullopt;
            }
            if (!contacts || !contacts->rosterById(d.tid)) return std::nullopt;
            return contacts->avatarVersion(d.tid);
        }
        if (d.type == ChatType::kGroup && !d.gId.isEmpty()) {
            const auto g = groups ? groups->getGroupInfoByGid(d.gId) : nullptr;
            // Unlike an unknown user, an unknown group still gets an avatar address, with version
            // 0. A version text that is not a number also gives 0.
            return g ? g->groupAvatarVersion.toLongLong() : 0;
        }
        return std::nullopt;
    };
    return ctx;
}
