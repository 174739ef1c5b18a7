/*
 * Parses the classic binary dialog template into plain DialogTemplate values. A TemplateReader
 * walks the bytes with a single offset, and each read checks the remaining length before it
 * consumes anything, so a short buffer makes the read fail instead of running past the end.
 * ParseDialogTemplate reads the header, then the menu, class and title fields, then the font when
 * DS_SETFONT asks for it. After that it reads each item through ReadItem, starting every item on a
 * 4-byte boundary. The first failed read ends the parse, with a message that names the part that
 * was cut short.
 */
#include "platform/linux/dialogs/dialog_template.h"

#include <algorithm>
#include <array>

#include "platform/linux/system/ansi_code_page.h"

namespace standin {

namespace {

// A bounds-checked little-endian reader over the template bytes.
class TemplateReader {
public:
    explicit TemplateReader(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}

    bool Word(WORD& value) {
        if (!Has(2)) {
            return false;
        }
        // Low byte first: the bytes 0x34 0x12 give 0x1234.
        value = static_cast<WORD>(bytes_[offset_] | (bytes_[offset_ + 1] << 8));
        offset_ += 2;
        return true;
    }
    bool Short(short& value) {
        WORD w = 0;
        if (!Word(w)) {
            return false;
        }
        value = static_cast<short>(w);
        return true;
    }
    bool Dword(DWORD& value) {
        WORD low = 0, high = 0;
        // Has(4) is checked first so that a 2- or 3-byte tail fails without consuming the low
        // word.
        if (!Has(4) || !Word(low) || !Word(high)) {
            return false;
        }
        value = static_cast<DWORD>(low) | (static_cast<DWORD>(high) << 16);
        return true;
    }
    // A zero-terminated UTF-16 text.
    bool Text(std::string& text) {
        std::u16string wide;
        for (;;) {
            WORD c = 0;
            if (!Word(c)) {
                return false;
            }
            if (c == 0) {
                break;
            }
            wide.push_back(static_cast<char16_t>(c));
        }
        // The UTF-16 text becomes single-byte text through the ANSI code page; a missing
        // terminator fails once the bytes run out.
        text = Utf16ToAnsi(wide);
        return true;
    }
    // 0x0000 (nothing), 0xFFFF and an ordinal, or a zero-terminated text.
    bool NameOrOrd(NameOrOrdinal& field) {
        WORD first = 0;
        if (!Has(2)) {
            return false;
        }
        // This only peeks, without advancing, so a text field's first character is read again by
        // Text; 0x0000 goes down the text path and yields empty text.
        first = static_cast<WORD>(bytes_[offset_] | (bytes_[offset_ + 1] << 8));
        if (first == 0xFFFF) {
            offset_ += 2;
            field.isOrdinal = true;
            return Word(field.ordinal);
        }
        field.isOrdinal = false;
        return Text(field.text);
    }
    bool Bytes(std::size_t count, std::vector<std::uint8_t>& out) {
        if (!Has(count)) {
            return false;
        }
        out.assign(bytes_.begin() + offset_, bytes_.begin() + offset_ + count);
        offset_ += count;
        return true;
    }
    bool AlignTo(std::size_t boundary) {
        // From offset 18 with a boundary of 4, (18 + 3) / 4 * 4 gives 20.
        std::size_t aligned = (offset_ + boundary - 1) / boundary * boundary;
        // The last item may end without its padding.
        offset_ = std::min(aligned, bytes_.size());
        return true;
    }
    // The offset never passes the size, because every advance is checked and AlignTo clamps, so
    // this subtraction cannot wrap.
    bool Has(std::size_t count) const { return count <= bytes_.size() - offset_; }

private:
    std::span<const std::uint8_t> bytes_;
    std::size_t offset_ = 0;
};

bool ReadItem(TemplateReader& reader, DialogItemTemplate& item) {
    if (!reader.Dword(item.style) || !reader.Dword(item.exStyle) || !reader.Short(item.x) || !reader.Short(item.y) ||
        !reader.Short(item.cx) || !reader.Short(item.cy) || !reader.Word(item.id)) {
        return false;
    }
    if (!reader.NameOrOrd(item.windowClass) || !reader.NameOrOrd(item.text)) {
        return false;
    }
    // A non-zero size counts the size word itself.
    WORD size = 0;
    if (!reader.Word(size)) {
        return false;
    }
    // A size of 0, 1 or 2 means no creation data; a size of 6 copies the 4 bytes after the size
    // word.
    if (size > 2) {
        return reader.Bytes(size - 2u, item.creationData);
    }
    return true;
}

}  // namespace

std::optional<DialogTemplate> ParseDialogTemplate(std::span<const std::uint8_t> bytes, std::string& error) {
    TemplateReader reader(bytes);
    DialogTemplate result;
    WORD itemCount = 0;
    // A leading version word of 1 followed by 0xFFFF marks the extended form, which this reader
    // refuses outright.
    if (bytes.size() >= 4 && bytes[0] == 1 && bytes[1] == 0 && bytes[2] == 0xFF && bytes[3] == 0xFF) {
        error = "extended dialog templates are not supported";
        return std::nullopt;
    }
    if (!reader.Dword(result.style) || !reader.Dword(result.exStyle) || !reader.Word(itemCount) ||
        !reader.Short(result.x) || !reader.Short(result.y) || !reader.Short(result.cx) || !reader.Short(result.cy)) {
        error = "dialog template header is truncated";
        return std::nullopt;
    }
    NameOrOrdinal title;
    if (!reader.NameOrOrd(result.menu) || !reader.NameOrOrd(result.windowClass) || !reader.NameOrOrd(title)) {
        error = "dialog template menu, class or title is truncated";
        return std::nullopt;
    }
    // A title given as an ordinal is kept as empty text.
    result.title = title.isOrdinal ? std::string() : title.text;
    if ((result.style & DS_SETFONT) != 0) {
        if (!reader.Word(result.pointSize) || !reader.Text(result.fontName)) {
            error = "dialog template font is truncated";
            return std::nullopt;
        }
    }
    // Each item record needs at least 18 bytes, so a large itemCount over a short buffer cannot
    // reserve more entries than the bytes could hold.
    result.items.reserve(std::min<std::size_t>(itemCount, bytes.size() / 18));
    for (WORD i = 0; i < itemCount; ++i) {
        // Alignment is counted from the start of the template bytes.
        reader.AlignTo(4);
        DialogItemTemplate item;
        if (!ReadItem(reader, item)) {
            error = "dialog template item " + std::to_string(i) + " is truncated";
            return std::nullopt;
        }
        result.items.push_back(std::move(item));
    }
    return result;
}

// The six predefined ordinals map to their class names, text passes through, and any other ordinal
// gives an empty name.
std::string ItemClassName(const NameOrOrdinal& windowClass) {
    if (!windowClass.isOrdinal) {
        return windowClass.text;
    }
    switch (windowClass.ordinal) {
        case 0x80:
            return "BUTTON";
        case 0x81:
            return "EDIT";
        case 0x82:
            return "STATIC";
        case 0x83:
            return "LISTBOX";
        case 0x84:
            return "SCROLLBAR";
        case 0x85:
            return "COMBOBOX";
        default:
            return {};
    }
}

}  // namespace standin
