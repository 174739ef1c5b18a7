// Until the dialog manager exists there is no dialog for the script's dialog verbs to act on.
#include "platform/linux/window/script_actions.h"

namespace standin {

static bool NoDialog(std::string& error) {
    error = "no dialog or message box is active";
    return false;
}

bool ScriptPress(int, std::string& error) { return NoDialog(error); }
bool ScriptChoose(int, int, std::string& error) { return NoDialog(error); }
bool ScriptScroll(int, ScrollAction, int, std::string& error) { return NoDialog(error); }
bool ScriptType(const std::string&, std::string& error) { return NoDialog(error); }

}  // namespace standin
