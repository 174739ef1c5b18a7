// The script's dialog verbs, carried out on the active dialog or message box. Each returns
// false and says why in `error` when it cannot be done (no such control, no dialog).
#pragma once

#include <string>

namespace standin {

enum class ScrollAction { LineLeft, LineRight, PageLeft, PageRight, Left, Right, Thumb };

bool ScriptPress(int controlId, std::string& error);
bool ScriptChoose(int controlId, int entry, std::string& error);
bool ScriptScroll(int controlId, ScrollAction action, int position, std::string& error);
bool ScriptType(const std::string& text, std::string& error);

}  // namespace standin
