#pragma once
// The chat screen's rules that need no screen: the display window's start, the paging page, the
// read receipt's message, the deletion before the cursor, the toolbar's growth and the bottom
// margin. ChatViewController applies them; the tests check them as tables.

#include "storage/ChatMessage.h"

#include <QString>

class QTextDocument;

namespace chat::rules {

inline constexpr int kWindowSize = 20;     // the newest rows a rebuilt window shows
inline constexpr int kWindowTrimAbove = 30;  // a window above this is cut back while following the bottom
inline constexpr int kPageSize = 20;
inline constexpr double kComposerGrowthLimit = 200;
inline constexpr double kPanelConstant = 270;
inline constexpr double kTallScreen = 812;
inline constexpr double kTallMargin = 20;
inline constexpr double kReplyBarHeight = 50;

// B: 20 on a window at least 812 high, else 0.
double bottomMargin(double viewHeight);

// The start in `messages` of the rebuilt window (n messages): everything at most 19; else the
// newest 20 when `anchor` (the index in `messages` of the window's oldest message still there) is
// -1, else the anchor, never leaving fewer than 20 rows.
int windowStart(int n, int anchor);

// The bottom test of the list: frame height H, content height C, offset Y, insets T and B. At the
// bottom when C < H, or when C - Y - (T + B) <= H (within half a point).
bool isAtBottom(double frameHeight, double contentHeight, double offsetY, double topInset, double bottomInset);

// The index in `all` of the first message with that fingerprint, or -1.
int indexOfFp(const ChatMessageList& all, const QString& fp);

// The message a one-to-one window's read receipt is about: among the window's messages received
// by `me` (tid) with a positive seq, the one with the greatest seq (the earliest of equals).
// Null when there is none.
ChatMessagePtr newestReceived(const ChatMessageList& window, const QString& me);

// The code units to delete before `at` in `text` for the emoji panel's delete: a flag, a base
// emoji with a skin tone or the variation selector, or a base emoji, when one of them ends
// exactly at `at` (searched from the start, in that order); else the whole grapheme before `at`
// (an inline sticker or a letter: 1). 0 when `at` is 0.
int deleteLengthBefore(const QString& text, int at);

// The emoji panel's delete in `document`: the selection [start, end), else the code units
// deleteLengthBefore() gives before `start`. The cursor's position after it, or -1 when there was
// nothing to delete.
int deleteForEmojiPanel(QTextDocument* document, int start, int end);

// The toolbar's height change for a composer content height change old -> new: the change, while
// not both heights exceed 200; else 0.
double composerGrowth(double oldHeight, double newHeight);

// The seconds of a CAF recording (8000 Hz, 16-bit mono) from its data chunk; 0 when unreadable.
double cafSeconds(const QString& cafPath);

// The whole seconds of a recording, truncated; a recording sends nothing below 1.
inline int wholeSeconds(double seconds) { return seconds > 0 ? int(seconds) : 0; }

// Text that is empty once blanks are trimmed is not sent.
inline bool isSendableText(const QString& text) { return !text.trimmed().isEmpty(); }

}  // namespace chat::rules
