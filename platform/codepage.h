// The screen code pages as Unicode: what each byte looks like on a UTF-8
// terminal, and which byte a typed Unicode letter is in a code page.
// Code pages: 0 Mazovia, 1 IBM Latin 2 (852), 2 ISO 8859-2, 3 Windows 1250.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace plat {

// The character that byte shows in the code page.
char32_t glyph(int codepage, uint8_t byte);
// The byte of a character in the code page (ASCII maps to itself), -1 when
// the code page has no such character.
int byte_for(int codepage, char32_t ch);

// What a typed or pasted character becomes in the code page: its byte, or,
// when the code page lacks it, its nearest plain counterpart (the dashes
// as "-", the double quotes as '"', the single quotes as "'", the
// ellipsis as "..."); "" when it has none.
std::string typed_bytes(int codepage, char32_t ch);

// Appends the UTF-8 bytes of a character.
void append_utf8(std::string& out, char32_t ch);
// Decode one UTF-8 sequence: its length, 0 when more bytes are needed, -1
// when the bytes are not valid UTF-8.
int decode_utf8(const uint8_t* p, size_t n, char32_t* ch);

}  // namespace plat
