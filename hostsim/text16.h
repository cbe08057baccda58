// Conversions between UTF-8 and the host's 16-bit texts.
#pragma once

#include <string>

std::u16string utf8ToUtf16(const std::string& text);
std::string utf16ToUtf8(const char16_t* text);
