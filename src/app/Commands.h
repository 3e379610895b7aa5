#pragma once
// Command identifiers of the menu bar, shared by the frame, its child windows and the rule
// that says which of them are enabled.

#include <array>

namespace cmd {
inline constexpr int NewGopher = 260;
inline constexpr int SaveAs = 151;
inline constexpr int About = 512;
inline constexpr int Print = 141;
inline constexpr int Exit = 24340;
inline constexpr int Cut = 111;
inline constexpr int Copy = 112;
inline constexpr int Paste = 113;
inline constexpr int Find = 125;
inline constexpr int FindNext = 126;
inline constexpr int OpenBookmarks = 104;
inline constexpr int SetBookmark = 105;
inline constexpr int DeleteBookmark = 107;
inline constexpr int Tile = 24336;
inline constexpr int Cascade = 24337;
inline constexpr int Configuration = 262;

// The document commands: enabled while a text or CSO window is open, grayed otherwise.
inline constexpr std::array<int, 7> DocumentCommands = {SaveAs, Print, Find, FindNext,
                                                        Cut,    Copy,  Paste};
}  // namespace cmd
