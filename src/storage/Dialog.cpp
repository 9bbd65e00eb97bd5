/*
 * Builds the two kinds of chat identity, one answering from a shared user record and the other
 * from its own copies of a group id and name.
 */
#include "storage/Dialog.h"

std::shared_ptr<C2CDialog> Dialog::c2cDialog(RosterElementEntityPtr roster) {
    return std::make_shared<C2CDialog>(std::move(roster));
}

std::shared_ptr<GroupDialog> Dialog::groupDialog(const QString& groupId, const QString& gname) {
    return std::make_shared<GroupDialog>(groupId, gname);
}

C2CDialog::C2CDialog(RosterElementEntityPtr roster) : roster_(std::move(roster)) {}

// These four getters read the record at each call and give an empty string without one.
QString C2CDialog::dialogId() const { return roster_ ? roster_->user_uid : QString(); }
QString C2CDialog::dialogName() const { return roster_ ? roster_->tempName() : QString(); }
QString C2CDialog::gId() const { return roster_ ? roster_->gId : QString(); }
QString C2CDialog::tid() const { return roster_ ? roster_->user_uid : QString(); }

GroupDialog::GroupDialog(QString groupId, QString gname) : groupId_(std::move(groupId)), gname_(std::move(gname)) {}
