/*
 * Edits one profile field at a time, with the differences between fields held in a table and in
 * switches. The constructor fills the text from the service's stored user, edit() and
 * chooseClick() change it, and doSave() hands it to plan(), which decides between a warning,
 * simply going back and a request. The saving flag spans the request, so a second save is ignored
 * until the answer arrives. The older nickname screen at the end sends its text without going
 * through plan().
 */
#include "profile/UserEditScreens.h"

#include "contacts/user/TextLimit.h"
#include "shell/navigation/NavigationItem.h"

namespace profile {

namespace {

using Field = AccountService::Field;

struct Editor {
    Field field;
    const char* title;
    const char* placeholder;
    int limit;
};

// Titles and placeholders are translation keys, not finished texts; placeholder() looks its key up
// on each call. An empty placeholder means none.
const Editor kEditors[] = {
    {Field::Nickname, MLX_KEY("修改昵称"), MLX_KEY("输入您的昵称"), 30},
    {Field::Sex, MLX_KEY("修改性别"), "", 0},
    {Field::Signature, MLX_KEY("个性签名"), MLX_KEY("说点什么吧......"), 60},
    {Field::Description, MLX_KEY("其它说明"), MLX_KEY("输入其它说明..."), 250},
};

const Editor& editor(Field field) {
    for (const Editor& e : kEditors)
        if (e.field == field) return e;
    // A field without a row gets the nickname's row, so a new Field value needs a row of its own
    // above.
    return kEditors[0];
}

// The value the editor starts with.
QString storedValue(Field field, const IMLoginUser& user) {
    switch (field) {
    case Field::Nickname: return user.nickname;
    // Gives the same "1" or "0" that chooseClick() writes, so the sex screen can tell its selected
    // row from the text at once.
    case Field::Sex: return user.roster().isMan() ? QStringLiteral("1") : QStringLiteral("0");
    case Field::Signature: return user.whatSUp;
    case Field::Description: return user.userDesc;
    }
    return QString();
}

}  // namespace

UserEditFieldViewController::UserEditFieldViewController(const QString& viewName, Field field,
                                                         std::shared_ptr<AccountService> service, QObject* parent)
    : AccountScreen(viewName, QString::fromUtf8(editor(field).title), std::move(service), parent), field_(field) {
    navigationItem()->addLeftItem(QStringLiteral("cancelButton"), MLX_KEY(QStringLiteral("取消")), [this] { backClick(); });
    navigationItem()->addRightItem(QStringLiteral("doneButton"), MLX_KEY(QStringLiteral("完成")), [this] { doSave(); });
    navigationItem()->setHidesBackButton(true);
    if (service_) text_ = storedValue(field_, service_->user());
}

QString UserEditFieldViewController::placeholder() const {
    const char* key = editor(field_).placeholder;
    return *key ? mlxTr(QString::fromUtf8(key)) : QString();
}

int UserEditFieldViewController::limit() const { return editor(field_).limit; }

void UserEditFieldViewController::edit(const QString& input, bool composing) {
    QString kept = input;
    // The length is not checked while composing. Once finished, a nickname of 30 units is kept,
    // and one of 31 is dropped for the text_ held before.
    if (field_ == Field::Nickname) {
        // Refused whole: the field goes back to what it held.
        if (!composing && input.size() > limit()) kept = text_;
    } else if (limit() > 0) {
        kept = contacts::limitedInput(input, limit(), composing);
    }
    text_ = kept;
    // Always told, so that a refused or cut edit redraws the field with what was kept.
    emit textChanged();
}

void UserEditFieldViewController::chooseClick(int row) {
    if (field_ != Field::Sex || (row != 0 && row != 1)) return;
    text_ = row == 0 ? QStringLiteral("1") : QStringLiteral("0");
    emit textChanged();
}

UserEditFieldViewController::Plan UserEditFieldViewController::plan(Field field, const QString& input,
                                                                    const IMLoginUser& stored) {
    // Typed text is compared and sent trimmed: " Ann " counts as "Ann", and a nickname of spaces
    // only becomes empty and is refused.
    const QString value = field == Field::Sex ? input : input.trimmed();
    const QString current = storedValue(field, stored);
    switch (field) {
    case Field::Nickname:
        if (value.isEmpty()) return {Plan::Refuse, MLX_KEY(QStringLiteral("昵称不能为空"))};
        if (value == current) return {Plan::Unchanged, value};
        break;
    case Field::Sex:
        // Compared with the stored number and not with `current`, which is "0" for whatever
        // isMan() rejects.
        if (value == RecordFields::numberText(stored.userSex)) return {Plan::Unchanged, value};
        break;
    case Field::Signature:
    case Field::Description:
        // Blank stored text never counts as unchanged, so an empty value is sent even when nothing
        // was stored. Clearing an existing text is sent the same way.
        if (!current.trimmed().isEmpty() && current == value) return {Plan::Unchanged, value};
        break;
    }
    return {Plan::Send, value};
}

void UserEditFieldViewController::doSave() {
    if (saving_ || !service_) return;
    // The user is read again at this point, so the comparison is with the record as it stands now,
    // not as it was when the screen opened.
    const Plan p = plan(field_, text_, service_->user());
    if (p.kind == Plan::Refuse) return warn(p.value);
    if (p.kind == Plan::Unchanged) return back();
    // Raised before the call: if the answer came inside updateField(), raising it afterwards would
    // block saving for good.
    saving_ = true;
    emit savingChanged();
    service_->updateField(field_, p.value, whileAlive([this](bool done) {
        saving_ = false;
        emit savingChanged();
        // A failure leaves the screen open with its text kept and the flag lowered, so the user
        // can try again.
        if (!done) return error(MLX_KEY(QStringLiteral("保存失败，请稍后再试！")));
        ok(mlxTr(QStringLiteral("保存成功")));
        back();
    }));
}

// ---- the older nickname screen ----

NicknameViewController::NicknameViewController(std::shared_ptr<AccountService> service, QObject* parent)
    : AccountScreen(QStringLiteral("NicknameView"), MLX_KEY(QStringLiteral("昵称")), std::move(service), parent) {
    navigationItem()->addRightItem(QStringLiteral("saveButton"), MLX_KEY(QStringLiteral("保存")),
                                   [this] { doSaveNickname(); });
}

void NicknameViewController::doSaveNickname() {
    if (text_.isEmpty()) return warn(MLX_KEY(QStringLiteral("请输入昵称")));
    if (saving_ || !service_) return;
    saving_ = true;
    service_->updateField(Field::Nickname, text_, whileAlive([this](bool done) {
        saving_ = false;
        if (!done) return error(MLX_KEY(QStringLiteral("保存失败，请稍后再试！")));
        ok(mlxTr(QStringLiteral("保存成功")));
        back();
    }));
}

}  // namespace profile
