// A debugging aid for end-to-end checks: GLIMMERKINS_X11_LAYOUT=FILE keeps FILE listing where
// every shown window of ours is on the screen, so that a check can click a control without
// knowing how dialog units come out. One line each: "class id left top right bottom title".
#pragma once

#include <memory>
#include <string>

#include "platform/linux/display/x11_mirrors.h"

namespace standin::x11 {

class DebugLayoutFile {
public:
    // Null unless the environment asks for the file.
    static std::unique_ptr<DebugLayoutFile> FromEnvironment();
    explicit DebugLayoutFile(std::string path) : path_(std::move(path)) {}

    // Rewrites the file (whole, by renaming a new one over it) when the layout changed.
    void Update(const Mirrors& mirrors);

private:
    std::string path_;
    std::string last_;
};

}  // namespace standin::x11
