#pragma once
// Small helpers shared by the sign-in screens: warnings on the screen's window, the agreement flag
// that the sign-in, registration and password screens share, calling codes and the agreement links.

#include <QString>
#include <functional>
#include <memory>

class BaseViewController;
class ScreenContext;

namespace signin {

class SignInService;

// A warning toast on the screen's window (nothing without a window).
void showWarn(const ScreenContext& context, const QString& text);

// "checkFlag": 0 agreed, 1 not agreed (a missing or non-zero value).
int readCheckFlag();
void writeCheckFlag(int flag);

// The text without any " ".
QString stringByString(const QString& text);
// What an edit inserted: the new text less the start and end it has in common with the old one.
QString insertedByEdit(const QString& oldText, const QString& newText);
// A calling-code title as the server wants it: every "+" and " " removed.
QString plainAreaCode(const QString& title);

// A link of the agreement line opens the agreement page over the screen: "-1" the service
// agreement, "-2" the privacy terms; any other link nothing.
void openAgreementLink(BaseViewController& screen, std::shared_ptr<SignInService> service, const QString& link);
// Pushes the calling-code picker over the screen; the picked code goes to `picked` while the
// screen lives.
void pickCallingCode(BaseViewController& screen, std::shared_ptr<SignInService> service,
                     std::function<void(const QString& code)> picked);

}  // namespace signin
