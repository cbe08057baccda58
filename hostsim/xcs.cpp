// The host's 16-bit string library. sxprintf follows printf: each conversion
// is handed to snprintf with the argument type printf gives it; %s takes a
// 16-bit text.
#include <cstdarg>
#include <cstdio>
#include <string>

#include "host/xcs.h"

extern "C" {

// Measures, copies and appends NUL-terminated 16-bit texts and formats them in the manner of
// printf. sxprintf gathers its whole result in a local string: numbers go through an 8-bit spec
// and snprintf, while %s, %c and %% are handled directly. No function here is told a buffer size,
// so the destination must have room for the result and its NUL.
size_t xcslen(const char16_t* text) {
    size_t n = 0;
    while (text[n]) ++n;
    return n;
}

char16_t* xcscpy(char16_t* destination, const char16_t* source) {
    size_t i = 0;
    // The unit is copied before it is tested, so the terminating NUL is copied too.
    do destination[i] = source[i];
    while (source[i++]);
    return destination;
}

char16_t* xcscat(char16_t* destination, const char16_t* source) {
    xcscpy(destination + xcslen(destination), source);
    return destination;
}

int sxprintf(char16_t* destination, const char16_t* format, ...) {
    va_list args;
    va_start(args, format);
    std::u16string out;
    for (size_t i = 0; format[i];) {
        if (format[i] != u'%') {
            out.push_back(format[i++]);
            continue;
        }
        // Collect the conversion spec as an 8-bit printf spec.
        std::string spec = "%";
        ++i;
        while (format[i] && std::string("-+ #0").find(char(format[i])) != std::string::npos) spec += char(format[i++]);
        auto takeNumberOrStar = [&]() {
            if (format[i] == u'*') {
                // The argument is taken now, as the order of arguments demands, and written into
                // the spec as digits. A width of -8 becomes "-8" and so pads on the right, as in
                // printf.
                spec += std::to_string(va_arg(args, int));
                ++i;
                return;
            }
            while (format[i] >= u'0' && format[i] <= u'9') spec += char(format[i++]);
        };
        takeNumberOrStar();
        if (format[i] == u'.') {
            spec += '.';
            ++i;
            takeNumberOrStar();
        }
        // Kept apart from the spec because it decides which type is read from the arguments, and
        // only the integer conversions pass it on.
        std::string length;
        while (format[i] == u'h' || format[i] == u'l' || format[i] == u'z' || format[i] == u'j' || format[i] == u't')
            length += char(format[i++]);
        char conversion = char(format[i]);
        // A format that ends inside a conversion ends the output there: "50%" gives "50".
        if (!format[i]) break;
        ++i;
        char buffer[512];
        buffer[0] = 0;
        switch (conversion) {
        case '%': out.push_back(u'%'); continue;
        case 'd':
        case 'i':
        case 'u':
        case 'x':
        case 'X':
        case 'o': {
            std::string full = spec + length + conversion;
            // Arguments for h and hh are promoted to int by the call, so the last branch reads
            // them as int.
            if (length == "l") std::snprintf(buffer, sizeof buffer, full.c_str(), va_arg(args, long));
            else if (length == "ll") std::snprintf(buffer, sizeof buffer, full.c_str(), va_arg(args, long long));
            else if (length == "z") std::snprintf(buffer, sizeof buffer, full.c_str(), va_arg(args, size_t));
            else std::snprintf(buffer, sizeof buffer, full.c_str(), va_arg(args, int));
            break;
        }
        case 'c': out.push_back(char16_t(va_arg(args, int))); continue;
        case 'f':
        case 'F':
        case 'g':
        case 'G':
        case 'e':
        case 'E': {
            std::string full = spec + conversion;
            std::snprintf(buffer, sizeof buffer, full.c_str(), va_arg(args, double));
            break;
        }
        case 's': {
            const char16_t* text = va_arg(args, const char16_t*);
            std::u16string piece = text ? std::u16string(text) : std::u16string(u"(null)");
            // Precision cuts, width pads (right unless '-').
            size_t dot = spec.find('.');
            // With "%-6.3s" and the text abcdef, the precision cuts to abc and the width adds
            // three spaces after it.
            if (dot != std::string::npos) {
                size_t precision = size_t(std::atoi(spec.c_str() + dot + 1));
                if (piece.size() > precision) piece.resize(precision);
            }
            bool left = spec.find('-') != std::string::npos;
            // The search skips 0, which can only be a flag at the start of a width. Digits after
            // the dot belong to the precision.
            size_t digits = spec.find_first_of("123456789");
            size_t width = digits != std::string::npos && (dot == std::string::npos || digits < dot)
                               ? size_t(std::atoi(spec.c_str() + digits))
                               : 0;
            if (piece.size() < width) piece.insert(left ? piece.size() : 0, width - piece.size(), u' ');
            out += piece;
            continue;
        }
        // An unknown conversion writes nothing and takes no argument.
        default: continue;
        }
        for (const char* p = buffer; *p; ++p) out.push_back(char16_t(static_cast<unsigned char>(*p)));
    }
    va_end(args);
    // The destination is written only after all arguments are read, so it may itself be one of the
    // %s texts. The returned length leaves out the NUL.
    for (size_t k = 0; k < out.size(); ++k) destination[k] = out[k];
    destination[out.size()] = 0;
    return int(out.size());
}

}  // extern "C"
