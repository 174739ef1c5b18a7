// Feeds arbitrary bytes to the dialog template reader, and makes, shows, paints and destroys
// a dialog from every template it accepts, on a small headless screen. Checks what must hold
// for any input: no crash, no read outside the input, a template no larger than its bytes
// allow, and a dialog that leaves no window behind once destroyed.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz_require.h"
#include "platform/linux/dialogs/dialog_manager.h"
#include "platform/linux/dialogs/dialog_table.h"
#include "platform/linux/dialogs/dialog_template.h"
#include "platform/linux/testing/test_support.h"

namespace {

// The smallest item: its fixed fields, a one-word class and text, and the creation data size.
constexpr std::size_t SmallestItem = 18 + 2 + 2 + 2;

INT_PTR CALLBACK AcceptEverything(HWND, UINT message, WPARAM, LPARAM) {
    return message == WM_INITDIALOG ? TRUE : FALSE;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    standin::testing::UseHeadlessDisplay(320, 240);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string error;
    const std::optional<standin::DialogTemplate> parsed =
        standin::ParseDialogTemplate(std::span<const std::uint8_t>(data, size), error);
    if (!parsed) {
        Require(!error.empty());
        return 0;
    }
    Require(parsed->items.size() * SmallestItem <= size);
    std::size_t creationBytes = 0;
    for (const standin::DialogItemTemplate& item : parsed->items) {
        creationBytes += item.creationData.size();
    }
    Require(creationBytes <= size);

    HWND dialog = standin::CreateDialogFromTemplate(*parsed, nullptr, nullptr, AcceptEverything, 0);
    if (dialog == nullptr) {
        return 0;
    }
    const standin::DialogRecord* record = standin::Dialogs().Find(dialog);
    Require(record != nullptr && record->controls.size() == parsed->items.size());
    const std::vector<HWND> controls = record->controls;
    ShowWindow(dialog, SW_SHOW);
    standin::testing::DispatchPending();
    // As the modal loop ends a dialog: its record outlives the window, for the result.
    DestroyWindow(dialog);
    standin::Dialogs().Remove(dialog);
    standin::testing::DispatchPending();
    Require(!IsWindow(dialog));
    for (HWND control : controls) {
        Require(!IsWindow(control));
    }
    return 0;
}
