#ifndef MV_APP_VIEWS_TREE_SETTINGS_GRID_PASTE_TEXT_H_
#define MV_APP_VIEWS_TREE_SETTINGS_GRID_PASTE_TEXT_H_

#include <string>
#include <string_view>
#include <vector>

namespace mv {

// The plain-text form of a block of grid cells (the system clipboard's):
// a line per row, each ended by CR-LF, cells separated by one tab.

// Whether a pasted text is one line (pasted into every selected row) rather
// than several (pasted from the current row down): it has no CR, or its
// first CR ends the text or is followed by nothing but one LF.
bool IsOnePasteLine(std::string_view text);

// The lines of a pasted text and their fields. A field ends at a tab or a
// CR; a CR ends the line and an LF right after it is skipped (a lone LF
// stays inside its field); a line also ends where the text does, also
// right after a tab (which then starts no further field). An empty text
// has no lines.
std::vector<std::vector<std::string>> SplitPasteLines(std::string_view text);

}  // namespace mv

#endif  // MV_APP_VIEWS_TREE_SETTINGS_GRID_PASTE_TEXT_H_
