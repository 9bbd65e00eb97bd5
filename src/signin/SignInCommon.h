#pragma once
// Small helpers shared by the sign-in screens: the window's toasts, the agreement flag that the
// sign-in, registration and password screens share, calling codes and the legal-terms page.

#include <QString>
#include <functional>

class NavigationController;

class Toast;

namespace signin {

// The application window's toasts; null before the shell made a window.
Toast* windowToast();
void showWarn(const QString& text);

// "checkFlag": 0 agreed, 1 not agreed (a missing or non-zero value).
int readCheckFlag();
void writeCheckFlag(int flag);

// The text without any " ".
QString stringByString(const QString& text);
// What an edit inserted: the new text less the start and end it has in common with the old one.
QString insertedByEdit(const QString& oldText, const QString& newText);
// A calling-code title as the server wants it: every "+" and " " removed.
QString plainAreaCode(const QString& title);

// The page with the user agreement and privacy policy, under the REST base address.
QString legalTermsUrl(const QString& baseUrl);

// Opens an address in the in-app web page on the navigation controller; the shell installs the
// opener (the screen factory's web page). Without one the request is only logged.
using WebPageOpener = std::function<void(const QString& url, const QString& title, NavigationController* nav)>;
void setWebPageOpener(WebPageOpener opener);
void openWebPage(const QString& url, const QString& title, NavigationController* nav);


// The theme blue and the counting colour of the "发送" buttons.
inline constexpr const char* kThemeBlue = "#076FFF";
inline constexpr const char* kCountingColor = "#001227";

}  // namespace signin
