// The two agreement pages the sign-in and registration screens link to: the service agreement
// and the privacy terms, each in Chinese and English, plus one page with both. "?lang=zh" or
// "?lang=en" keeps one language. The texts are placeholders of a local test server.
#include "devserver/RestServer.h"

#include <QHttpServerRequest>
#include <QHttpServerResponse>
#include <QUrlQuery>
#include <vector>

namespace devserver {
namespace {

// Both members point to string literals, which live as long as the program, so a Section can be
// copied freely and frees nothing. The text is plain, not HTML: sectionHtml escapes it, so markup
// written here would show as typed.
struct Section {
    const char* heading;
    const char* body;
};

// The two lists are rendered one after the other and are not paired by index, so they may differ
// in length.
struct Terms {
    const char* titleZh;
    const char* titleEn;
    std::vector<Section> zh;
    std::vector<Section> en;
};

// The route handlers keep this object's address, so it must outlive them. Sections appear in the
// order given here, with their numbers typed by hand in both languages.
const Terms kService{
    "服务协议",
    "Service Agreement",
    {{"一、协议的接受",
      "欢迎使用本即时通讯服务。在注册或使用本服务之前，请您仔细阅读本协议。您点击同意、完成注册或实际使用本服务，"
      "即表示您已阅读、理解并同意受本协议约束。"},
     {"二、账号",
      "您应使用真实、准确的信息注册账号，并妥善保管账号和密码。因您保管不善造成的损失由您自行承担。"
      "账号仅限您本人使用，不得转让、出借或出售。"},
     {"三、使用规范",
      "您不得利用本服务发布、传播违反法律法规、侵害他人合法权益或含有骚扰、欺诈、暴力、色情等内容的信息，"
      "不得干扰本服务的正常运行。"},
     {"四、服务的变更与中止",
      "我们可能根据运营需要调整服务内容，并会以适当方式通知您。您违反本协议的，我们有权暂停或终止向您提供服务。"},
     {"五、其他", "本协议的解释、效力及纠纷解决适用中华人民共和国法律。本页面为本地测试服务器提供的示例文本。"}},
    {{"1. Acceptance",
      "Welcome to this instant-messaging service. Please read this agreement carefully before you register or use "
      "the service. By agreeing, registering or using the service you confirm that you have read, understood and "
      "accepted this agreement."},
     {"2. Your account",
      "Register with true and accurate information and keep your account name and password safe; losses caused by "
      "careless keeping are your own. Your account is for you alone and may not be transferred, lent or sold."},
     {"3. Acceptable use",
      "Do not use the service to publish or spread anything unlawful, anything that infringes the rights of others, "
      "or harassment, fraud, violence or pornography, and do not disturb the service's operation."},
     {"4. Changes and suspension",
      "We may change the service as operations require and will tell you in a suitable way. If you break this "
      "agreement we may suspend or end the service to you."},
     {"5. Other terms",
      "This agreement is governed by the laws of the People's Republic of China. This page is sample text served by "
      "a local test server."}},
};

const Terms kPrivacy{
    "隐私条款",
    "Privacy Terms",
    {{"一、我们收集的信息",
      "为向您提供服务，我们会收集您注册时提供的手机号码或账号、昵称、头像，以及您使用服务时产生的消息和设备信息。"},
     {"二、信息的使用", "我们仅将上述信息用于提供、维护和改进服务，保障账号安全，以及在您同意的范围内与您联系。"},
     {"三、信息的共享", "未经您的同意，我们不会向第三方出售或提供您的个人信息，法律法规另有规定的除外。"},
     {"四、信息的保护", "我们采用加密传输和访问控制等措施保护您的信息。您可以随时修改您的资料或申请注销账号。"},
     {"五、联系我们", "如您对本条款有任何疑问，请通过应用内的意见反馈与我们联系。本页面为本地测试服务器提供的示例文本。"}},
    {{"1. What we collect",
      "To provide the service we collect the phone number or account name, nickname and picture you give when you "
      "register, and the messages and device information that arise while you use the service."},
     {"2. How we use it",
      "We use this information only to provide, maintain and improve the service, to keep your account safe, and to "
      "contact you as far as you have agreed."},
     {"3. Sharing",
      "We do not sell or give your personal information to third parties without your consent, except where the law "
      "requires it."},
     {"4. Protection",
      "We protect your information with encrypted transfer and access control. You may change your details or ask "
      "for your account to be closed at any time."},
     {"5. Contact",
      "If you have questions about these terms, write to us through the in-app feedback. This page is sample text "
      "served by a local test server."}},
};

// The literals are read as UTF-8, so the compiler must store them that way or the Chinese text is
// garbled.
QString escaped(const char* text) { return QString::fromUtf8(text).toHtmlEscaped(); }

// The lang attribute lets a browser treat each language properly when both share a page. It goes
// in unescaped, so callers must pass a fixed tag, as termsHtml does, and not the text of the
// query.
QString sectionHtml(const char* lang, const std::vector<Section>& sections) {
    QString out = QStringLiteral("<section lang=\"%1\">\n").arg(QLatin1String(lang));
    // The two-argument arg() fills both places in one pass, so a percent sign and digit inside a
    // heading are not taken for a place to fill.
    for (const Section& s : sections)
        out += QStringLiteral("<h3>%1</h3>\n<p>%2</p>\n").arg(escaped(s.heading), escaped(s.body));
    return out + QStringLiteral("</section>\n");
}

// One or both languages of the given terms, as the body of a page.
QString termsHtml(const Terms& t, const QString& lang) {
    QString out;
    // Each test excludes the other language. With "zh" the first holds and the second fails; with
    // no lang, or an unknown one such as "fr" or "EN", both hold and Chinese comes before English.
    if (lang != u"en") out += sectionHtml("zh-CN", t.zh);
    if (lang != u"zh") out += sectionHtml("en", t.en);
    return out;
}

// The title is escaped here and fills both the title element and the h1, so callers pass it as
// plain text. The body goes in as it is and must be finished HTML.
QByteArray page(const QString& title, const QString& body) {
    return QStringLiteral(
               "<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"utf-8\">\n"
               "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n<title>%1</title>\n"
               "<style>body{font-family:sans-serif;margin:16px;color:#333;line-height:1.6;font-size:14px}"
               "h1{font-size:18px}h2{font-size:16px;margin-top:24px}h3{font-size:14px;margin-bottom:4px}"
               "p{margin-top:0}section+section{border-top:1px solid #e5e5e5;margin-top:24px}</style>\n"
               "</head>\n<body>\n<h1>%1</h1>\n%2</body>\n</html>\n")
        .arg(title.toHtmlEscaped(), body)
        .toUtf8();
}

// Follows the same rule as termsHtml, so an unknown lang gives both titles as well as both texts.
// The result is plain text that still has to be escaped.
QString titleOf(const Terms& t, const QString& lang) {
    if (lang == u"zh") return QString::fromUtf8(t.titleZh);
    if (lang == u"en") return QString::fromUtf8(t.titleEn);
    return QString::fromUtf8(t.titleZh) + QStringLiteral(" / ") + QString::fromUtf8(t.titleEn);
}

QString langOf(const QHttpServerRequest& request) { return request.query().queryItemValue(QStringLiteral("lang")); }

QHttpServerResponse html(const QByteArray& body) {
    return QHttpServerResponse(QByteArray("text/html; charset=utf-8"), body);
}

}  // namespace

void registerAgreementPages(RestServer& server) {
    QHttpServer& http = server.http();
    for (const Terms* t : {&kService, &kPrivacy}) {
        const QString path = t == &kService ? QStringLiteral("/agreement/service.html")
                                            : QStringLiteral("/agreement/privacy.html");
        // The captured t is a copy of the pointer to the constant itself, so it stays good after
        // the loop ends. The lang value is read and the page built anew for each request.
        http.route(path, QHttpServerRequest::Method::Get, [t](const QHttpServerRequest& request) {
            const QString lang = langOf(request);
            return html(page(titleOf(*t, lang), termsHtml(*t, lang)));
        });
    }
    http.route("/agreement.html", QHttpServerRequest::Method::Get, [](const QHttpServerRequest& request) {
        const QString lang = langOf(request);
        const QString title = lang == u"en" ? QStringLiteral("User Agreement and Privacy Policy")
                              : lang == u"zh" ? QStringLiteral("用户协议和隐私政策")
                                              : QStringLiteral("用户协议和隐私政策 / User Agreement and Privacy Policy");
        QString body;
        for (const Terms* t : {&kService, &kPrivacy}) {
            // page() does not escape its body, so the title must be escaped before it is added
            // here.
            body += QStringLiteral("<h2>%1</h2>\n").arg(titleOf(*t, lang).toHtmlEscaped());
            body += termsHtml(*t, lang);
        }
        return html(page(title, body));
    });
}

}  // namespace devserver
