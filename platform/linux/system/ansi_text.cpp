// The single-byte text helpers: wsprintfA's small formatter and CharNextA.

#include <cstdarg>
#include <cstdint>
#include <string>

#include "platform/platform.h"

namespace {

// The platform's formatter writes at most this many bytes, the terminating zero included.
constexpr std::size_t FormatOutputLimit = 1024;

// The fields of one % conversion, filled from its flag characters, width and precision; precision
// -1 means none was written.
struct Conversion {
    bool leftAlign = false;
    bool zeroPad = false;
    bool prefix = false;  // '#': 0x / 0X before hex digits
    int width = 0;
    int precision = -1;
};

// Builds the digits from least significant up by inserting each one at the front. The do-while
// means 0 still gives "0". Only bases up to 16 have symbols.
std::string Digits(std::uint32_t value, unsigned base, bool upper) {
    const char* symbols = upper ? "0123456789ABCDEF" : "0123456789abcdef";
    std::string digits;
    do {
        digits.insert(digits.begin(), symbols[value % base]);
        value /= base;
    } while (value != 0);
    return digits;
}

// Puts a converted field into `out` with the sign or prefix before any zero padding.
void Emit(std::string& out, const Conversion& c, std::string lead, std::string body, bool numeric) {
    // Precision is a minimum digit count for numbers, filled with zeros before any width padding.
    // For example, %.3d of 7 gives "007".
    if (numeric && c.precision >= 0 && body.size() < static_cast<std::size_t>(c.precision)) {
        body.insert(0, static_cast<std::size_t>(c.precision) - body.size(), '0');
    }
    std::size_t length = lead.size() + body.size();
    // Width counts the sign or prefix too. For example, %06d of -5 has lead "-" and body "5", so
    // length 2 and pad 4 give "-00005". A '-' flag outranks '0', and zero padding is never used
    // for %c or %s.
    std::size_t pad = c.width > 0 && length < static_cast<std::size_t>(c.width) ? c.width - length : 0;
    if (c.leftAlign) {
        out += lead + body;
        out.append(pad, ' ');
    } else if (c.zeroPad && numeric) {
        out += lead;
        out.append(pad, '0');
        out += body;
    } else {
        out.append(pad, ' ');
        out += lead + body;
    }
}

std::string Format(const char* format, va_list arguments) {
    std::string out;
    const char* p = format;
    // The limit is checked only before each piece, so the last field can push out past it.
    // wsprintfA cuts the result back afterwards.
    while (*p && out.size() < FormatOutputLimit) {
        if (*p != '%') {
            out += *p++;
            continue;
        }
        // The start of the conversion is kept so that an unknown one can be copied out whole.
        const char* start = p++;
        Conversion c;
        // Flag characters may come in any order and may repeat.
        for (;; ++p) {
            if (*p == '-') {
                c.leftAlign = true;
            } else if (*p == '0') {
                c.zeroPad = true;
            } else if (*p == '#') {
                c.prefix = true;
            } else {
                break;
            }
        }
        for (; *p >= '0' && *p <= '9'; ++p) {
            // Once the value reaches 100000 it stops growing, so a long run of digits cannot
            // overflow the int.
            c.width = c.width < 100000 ? c.width * 10 + (*p - '0') : c.width;
        }
        if (*p == '.') {
            // A '.' with no digits after it still sets precision 0, so %.s prints nothing of its
            // string.
            c.precision = 0;
            for (++p; *p >= '0' && *p <= '9'; ++p) {
                c.precision = c.precision < 100000 ? c.precision * 10 + (*p - '0') : c.precision;
            }
        }
        // 'l' names a LONG, which is 32 bits like int; 'h' a short or single-byte text.
        bool shortValue = false;
        if (*p == 'l') {
            ++p;
        } else if (*p == 'h') {
            shortValue = true;
            ++p;
        }
        switch (*p) {
            case 'd':
            case 'i': {
                // A LONG is the same size as int here, so 'l' reads an int just as a bare
                // conversion does. Under 'h', the value is cut to 16 bits and sign-extended again.
                std::int32_t value = va_arg(arguments, int);
                if (shortValue) {
                    value = static_cast<std::int16_t>(value);
                }
                // Negating in unsigned arithmetic gives the magnitude even for the lowest int. For
                // example, -2147483648 becomes 2147483648u, which a signed negation could not
                // hold.
                std::uint32_t magnitude = value < 0 ? 0u - static_cast<std::uint32_t>(value) : value;
                Emit(out, c, value < 0 ? "-" : "", Digits(magnitude, 10, false), true);
                break;
            }
            case 'u':
            case 'x':
            case 'X': {
                std::uint32_t value = va_arg(arguments, unsigned int);
                if (shortValue) {
                    value = static_cast<std::uint16_t>(value);
                }
                unsigned base = *p == 'u' ? 10 : 16;
                // As in C, the 0x prefix is left off a zero value, so %#x of 0 prints "0".
                std::string lead = (c.prefix && base == 16 && value != 0) ? (*p == 'X' ? "0X" : "0x") : "";
                Emit(out, c, lead, Digits(value, base, *p == 'X'), true);
                break;
            }
            case 'c':
                Emit(out, c, "", std::string(1, static_cast<char>(va_arg(arguments, int))), false);
                break;
            case 's': {
                const char* text = va_arg(arguments, const char*);
                // A null pointer prints as "(null)" rather than being read. Precision then limits
                // how many characters are shown.
                std::string body = text ? text : "(null)";
                if (c.precision >= 0 && body.size() > static_cast<std::size_t>(c.precision)) {
                    body.resize(static_cast<std::size_t>(c.precision));
                }
                Emit(out, c, "", std::move(body), false);
                break;
            }
            case '%':
                out += '%';
                break;
            case '\0':
                // A lone '%' at the end is dropped.
                continue;
            default:
                // Not a conversion: its characters are copied as they stand and no argument is taken.
                out.append(start, p + 1);
                break;
        }
        ++p;
    }
    return out;
}

}  // namespace

// With a null buffer or format, nothing is written and the result is 0. Otherwise the buffer gets
// at most 1023 characters and a terminating zero, and the return value counts the characters only.
// The buffer must hold the full output.
int wsprintfA(LPSTR buffer, LPCSTR format, ...) {
    if (!buffer || !format) {
        return 0;
    }
    va_list arguments;
    va_start(arguments, format);
    std::string text = Format(format, arguments);
    va_end(arguments);
    if (text.size() > FormatOutputLimit - 1) {
        text.resize(FormatOutputLimit - 1);
    }
    text.copy(buffer, text.size());
    buffer[text.size()] = '\0';
    return static_cast<int>(text.size());
}

LPSTR WINAPI CharNextA(LPCSTR text) {
    // The code page has one byte per character; the terminating zero is never passed.
    if (!text) {
        return nullptr;
    }
    // At the terminating zero, the same pointer comes back, so repeated calls stop there.
    return const_cast<LPSTR>(*text ? text + 1 : text);
}
