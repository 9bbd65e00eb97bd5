import QtQuick

// The kit's text: plain text whatever it shows. Names, messages, notices and titles from peers,
// servers and files are never markup; Qt's own Text would guess rich text from them (AutoText)
// and load any picture they name. A view that needs its own markup sets textFormat and shows only
// text escaped in C++ (tests/ui/test_plain_text_check.cpp states the rule).
Text {
    textFormat: Text.PlainText
}
