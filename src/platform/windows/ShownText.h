#pragma once
// Characters that would change how text reads without being seen themselves: control
// characters, which show as nothing or move the text about, and the bidirectional embedding,
// override and isolate characters, which turn the order of the characters that follow (a
// name ending in "txt.exe" would read "exe.txt"). Server text is shown with a visible mark in
// place of each, one mark for one character, so the shown columns stay the text's
// characters. Only what is shown changes: the bytes kept, saved and sent stay as received.

#include <QString>
#include <string_view>

#include "platform/system/TextCut.h"  // isValidUtf8

// The character shown in place of u: control pictures for C0 control characters (TAB only
// when keepTab is false) and DEL, a replacement character for the C1 control characters,
// the line and paragraph separators and the two non-characters Qt takes for line breaks,
// an arrow for each embedding, override and isolate character, a harpoon for each
// direction mark, an open box for each character of no width (the zero-width spaces,
// joiners and invisible operators); u itself otherwise.
char16_t visibleMark(char16_t u, bool keepTab);

// Replaces every such character of text by its mark. A U+FEFF opening the text is a
// byte-order mark and stays when the text starts a line (startsLine); anywhere else it is
// a character of no width and shows its mark.
void showInvisibles(QString& text, bool keepTab, bool startsLine = true);

// One line of server text (a menu entry, a window title) as shown: decoded as UTF-8 where it
// is valid UTF-8, else as Latin-1, every such character, TAB included, shown as its mark.
QString shownServerText(std::string_view bytes);

// The text of a message box, which may carry a server's bytes (a login name): decoded as
// server text, its line ends and TABs kept as the layout of the message, every other such
// character shown as its mark.
QString shownMessageText(std::string_view bytes);
