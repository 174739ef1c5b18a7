// The windows of this thread and the classes they are made from.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/linux/drawing/surface.h"
#include "platform/platform.h"

namespace standin {

struct WindowClass {
    std::string name;
    UINT style = 0;
    WNDPROC procedure = nullptr;
    HINSTANCE instance = nullptr;
    HBRUSH background = nullptr;
    bool system = false;
};

struct Window {
    HWND handle = nullptr;
    std::shared_ptr<WindowClass> windowClass;
    WNDPROC procedure = nullptr;
    std::string title;
    DWORD style = 0;
    DWORD exStyle = 0;
    HWND parent = nullptr;  // child windows: their parent (ours or another program's)
    HWND owner = nullptr;   // top-level windows: their owner
    int id = 0;
    RECT rect{};    // whole window; in the parent's client coordinates, or the screen's
    RECT insets{};  // non-client frame widths
    bool visible = false;
    bool enabled = true;
    bool destroying = false;
    bool needsPaint = false;
    bool needsErase = false;
    std::uint64_t paintRetryAt = 0;  // a paint left unvalidated is offered again from then
    std::uint64_t zOrder = 0;        // larger is nearer the viewer among siblings
    LONG_PTR userData = 0;
    std::shared_ptr<Surface> pixels;  // the client area
    HDC ownSurface = nullptr;         // CS_OWNDC: the one surface handle, made on first GetDC

    int ClientWidth() const { return (rect.right - rect.left) - insets.left - insets.right; }
    int ClientHeight() const { return (rect.bottom - rect.top) - insets.top - insets.bottom; }
    bool IsChild() const { return (style & WS_CHILD) != 0; }
};

class WindowTable {
public:
    // Classes are matched without regard to case, as the platform does.
    bool RegisterClass(std::shared_ptr<WindowClass> windowClass);
    std::shared_ptr<WindowClass> FindClass(const std::string& name) const;
    // What RegisterClassA returns for each class a program registers.
    ATOM NextClassAtom() { return nextClassAtom_++; }

    Window* Add(std::unique_ptr<Window> window);  // gives it a handle
    void Remove(HWND handle);
    Window* Find(HWND handle) const;
    std::vector<Window*> All() const;  // in creation order
    std::vector<Window*> ChildrenOf(HWND parent) const;
    std::vector<Window*> TopLevelByZOrder() const;  // bottom first
    void Raise(Window& window);
    std::uint64_t NextZ() { return ++zCounter_; }

private:
    std::map<std::string, std::shared_ptr<WindowClass>> classes_;  // by lower-case name
    std::map<std::uintptr_t, std::unique_ptr<Window>> windows_;
    std::vector<HWND> creationOrder_;
    std::uintptr_t nextHandle_ = 0x20010;
    std::uint64_t zCounter_ = 0;
    ATOM nextClassAtom_ = 0xC000;
};

std::string LowerCase(std::string text);

}  // namespace standin
