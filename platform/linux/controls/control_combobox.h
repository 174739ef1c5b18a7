// What the combo box and its drop-down list share: the combo box's state, which the open list
// reads and changes through the combo box it belongs to, and the measures of both.
#pragma once

#include <string>
#include <vector>

#include "platform/platform.h"

namespace standin {

struct ComboState {
    std::vector<std::string> items;
    int selection = -1;
    int droppedHeight = 0;  // the whole extent with the list open, as created
    HWND list = nullptr;    // the open list, if any
    int hot = -1;           // the highlighted entry of the open list
    int top = 0;            // the first entry the open list shows
};

int ItemHeight();
// The closed field's height.
int FieldHeight();
// How many entries the open list shows at once.
int VisibleEntries(const ComboState& state);
// Scrolls the open list so that the highlighted entry shows.
void KeepHotVisible(ComboState& state);
// The user picked entry `index`: the parent hears CBN_SELCHANGE if it differs.
void SelectByUser(HWND combo, ComboState& state, int index);

// Opens the drop-down list below the field (above it when there is no room below).
void ShowComboList(HWND combo, ComboState& state);
// Closes the open list; with `choose` the highlighted entry becomes the selection.
void HideComboList(HWND combo, ComboState& state, bool choose);

}  // namespace standin
