/*
 * Both screens run off one table, kIdentities, which holds the texts and the input pattern of each
 * identity. The list reads each bound value from the service and pushes a BindViewController for
 * the tapped row. That screen checks its text, hands it to the service and goes back on success,
 * whereupon the list's viewWillAppear() reads the values again.
 */
#include "profile/BindScreens.h"

#include <QRegularExpression>

namespace profile {

namespace {

using Binding = AccountService::Binding;

struct Identity {
    Binding binding;
    const char* title;        // navigation title, also the first part of the success toast
    const char* placeholder;
    const char* pattern;      // the whole input must match
    const char* empty;
    const char* mismatch;
};

// The order here is the row order: viewWillAppear() fills the values in it and didSelectRow()
// indexes the table directly. The first entry is also the fallback of identity().
const Identity kIdentities[] = {
    {Binding::QQ, MLX_KEY("QQ绑定"), MLX_KEY("输入QQ号"), "[1-9][0-9]{5,11}", MLX_KEY("请输入QQ号"), MLX_KEY("请输入正确的QQ号")},
    {Binding::WeChat, MLX_KEY("微信绑定"), MLX_KEY("输入微信号"), "^[a-zA-Z][a-zA-Z0-9_-]{5,19}$", MLX_KEY("请输入微信号"), MLX_KEY("请输入正确的微信号")},
    {Binding::Mail, MLX_KEY("邮箱绑定"), MLX_KEY("输入邮箱号"), "[A-Za-z0-9._%+-]+@[A-Za-z0-9.-]+\\.[A-Za-z]{2,4}", MLX_KEY("请输入邮箱号"),
     MLX_KEY("请输入正确的邮箱号")},
};

const Identity& identity(Binding binding) {
    for (const Identity& i : kIdentities)
        if (i.binding == binding) return i;
    return kIdentities[0];
}

QString utf8(const char* key) { return QString::fromUtf8(key); }

}  // namespace

// ---- the list ----

MoreSafesetViewController::MoreSafesetViewController(std::shared_ptr<AccountService> service, QObject* parent)
    : AccountScreen(QStringLiteral("MoreSafesetView"), MLX_KEY(QStringLiteral("更多安全设置")), std::move(service),
                    parent) {}

void MoreSafesetViewController::viewWillAppear() {
    BaseViewController::viewWillAppear();
    QStringList values;
    for (const Identity& i : kIdentities) {
        // Without a service every row reads as not bound.
        const QString value = service_ ? service_->setting(AccountService::key(i.binding)) : QString();
        values << (value.isEmpty() ? mlxTr(QStringLiteral("未绑定")) : value);
    }
    // Unchanged values emit nothing, so returning without a new binding does not refresh the view.
    if (values == values_) return;
    values_ = values;
    emit valuesChanged();
}

void MoreSafesetViewController::didSelectRow(int row) {
    if (row < 0 || row >= int(std::size(kIdentities))) return;
    push(new BindViewController(service_, kIdentities[row].binding));
}

// ---- binding one identity ----

BindViewController::BindViewController(std::shared_ptr<AccountService> service, Binding binding, QObject* parent)
    : AccountScreen(QStringLiteral("BindView"), utf8(identity(binding).title), std::move(service), parent),
      binding_(binding) {}

QString BindViewController::placeholder() const { return mlxTr(utf8(identity(binding_).placeholder)); }

void BindViewController::setText(const QString& value) {
    if (value == text_) return;
    text_ = value;
    emit textChanged();
}

QString BindViewController::check(Binding binding, const QString& input) {
    const Identity& i = identity(binding);
    // Empty input gets its own prompt; input of spaces only is not empty and fails the pattern
    // instead.
    if (input.isEmpty()) return utf8(i.empty);
    // Anchoring makes the pattern cover the whole input, with or without its own ^ and $. For QQ
    // that means 6 to 12 digits with no leading zero: "123456" passes, while "12345" and "0123456"
    // are refused.
    const QRegularExpression pattern(QRegularExpression::anchoredPattern(utf8(i.pattern)));
    return pattern.match(input).hasMatch() ? QString() : utf8(i.mismatch);
}

void BindViewController::bindClick() {
    if (saving_ || !service_) return;
    const QString refusal = check(binding_, text_);
    if (!refusal.isEmpty()) return warn(refusal);
    // Set before the call, so that a second click finds it and returns, even if the answer comes
    // at once.
    saving_ = true;
    emit savingChanged();
    service_->bind(binding_, text_, whileAlive([this](bool done) {
        saving_ = false;
        emit savingChanged();
        // A failed save keeps the screen and its text, and the button works again because saving_
        // is already cleared.
        if (!done) return;
        // The toast joins two separately translated parts, the title and "成功", such as "QQ绑定成功".
        ok(mlxTr(utf8(identity(binding_).title)) + mlxTr(QStringLiteral("成功")));
        back();
    }));
}

}  // namespace profile
