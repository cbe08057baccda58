/*
 * Converts text between UTF-8 and UTF-16 one code point at a time, joining and splitting surrogate
 * pairs for code points from 0x10000 up.
 */
#include "hostsim/text16.h"

std::u16string utf8ToUtf16(const std::string& text) {
    std::u16string out;
    for (size_t i = 0; i < text.size();) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        uint32_t code;
        int extra;
        if (c < 0x80) {
            code = c;
            extra = 0;
        } else if ((c & 0xE0) == 0xC0) {
            code = c & 0x1F;
            extra = 1;
        } else if ((c & 0xF0) == 0xE0) {
            code = c & 0x0F;
            extra = 2;
        } else if ((c & 0xF8) == 0xF0) {
            code = c & 0x07;
            extra = 3;
        } else {
            out.push_back(u'\uFFFD');
            ++i;
            continue;
        }
        // The sequence's last byte would lie past the end: a text ending in E2 82 lacks its third
        // byte, so one U+FFFD replaces the rest.
        if (i + size_t(extra) >= text.size()) {
            out.push_back(u'\uFFFD');
            break;
        }
        bool bad = false;
        for (int k = 1; k <= extra; ++k) {
            unsigned char n = static_cast<unsigned char>(text[i + size_t(k)]);
            if ((n & 0xC0) != 0x80) {
                bad = true;
                break;
            }
            code = (code << 6) | (n & 0x3F);
        }
        if (bad) {
            out.push_back(u'\uFFFD');
            // Skips just the lead byte, so the byte that broke the sequence is read again as a
            // possible start.
            ++i;
            continue;
        }
        i += size_t(extra) + 1;
        if (code >= 0x10000) {
            // U+1F600 leaves 0xF600: the upper ten bits give D83D, the lower ten DE00.
            code -= 0x10000;
            out.push_back(char16_t(0xD800 + (code >> 10)));
            out.push_back(char16_t(0xDC00 + (code & 0x3FF)));
        } else {
            out.push_back(char16_t(code));
        }
    }
    return out;
}

std::string utf16ToUtf8(const char16_t* text) {
    std::string out;
    // Null gives an empty string, just as an empty text does.
    if (!text) return out;
    for (size_t i = 0; text[i]; ++i) {
        uint32_t code = text[i];
        // Reading text[i + 1] stays within the text: text[i] is not the terminator, so the next
        // unit is at worst the closing zero, which fails the range test.
        if (code >= 0xD800 && code < 0xDC00 && text[i + 1] >= 0xDC00 && text[i + 1] < 0xE000) {
            code = 0x10000 + ((code - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            // The pair's second unit is used up here and must not be converted again.
            ++i;
        }
        if (code < 0x80) out.push_back(char(code));
        else if (code < 0x800) {
            // U+00E9 becomes C3 A9: 0xE9 >> 6 is 3, and the low six bits are 0x29.
            out.push_back(char(0xC0 | (code >> 6)));
            out.push_back(char(0x80 | (code & 0x3F)));
        } else if (code < 0x10000) {
            out.push_back(char(0xE0 | (code >> 12)));
            out.push_back(char(0x80 | ((code >> 6) & 0x3F)));
            out.push_back(char(0x80 | (code & 0x3F)));
        } else {
            out.push_back(char(0xF0 | (code >> 18)));
            out.push_back(char(0x80 | ((code >> 12) & 0x3F)));
            out.push_back(char(0x80 | ((code >> 6) & 0x3F)));
            out.push_back(char(0x80 | (code & 0x3F)));
        }
    }
    return out;
}
