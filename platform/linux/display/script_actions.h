// The script's dialog verbs, carried out on the active dialog or message box as its user
// would: the pointer moved to the control's place, buttons and keys pressed there; `type`
// presses a key for each character, one after the other, into the focused control. Each
// verb checks what it can at once and returns false, saying why in `error`, when it cannot
// be done (no dialog, no such control, disabled or hidden); otherwise it fills `gesture`.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/platform.h"

namespace standin {

enum class ScrollAction { LineLeft, LineRight, PageLeft, PageRight, Left, Right, Thumb };

// One step of a gesture: it looks at the screen as it is now and hands input to the window
// manager. Each step runs once the program has handled the input of the step before and
// waits again, as a user sees the list open before picking from it. False (with `error`)
// when what the step expected is not there.
using GestureStep = std::function<bool(std::string& error)>;
using Gesture = std::vector<GestureStep>;

bool ScriptPress(int controlId, Gesture& gesture, std::string& error);
bool ScriptChoose(int controlId, int entry, Gesture& gesture, std::string& error);
bool ScriptScroll(int controlId, ScrollAction action, int position, Gesture& gesture, std::string& error);
bool ScriptType(const std::string& text, Gesture& gesture, std::string& error);

// The gestures for a control already in hand (the verbs above find it first).
Gesture PressGesture(HWND button);
Gesture ChooseGesture(HWND comboBox, int entry);
Gesture ScrollGesture(HWND scrollBar, ScrollAction action, int position);

}  // namespace standin
