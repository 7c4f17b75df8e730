#pragma once

// Base64 (RFC 4648, standard alphabet, "=" padding, no line breaks).
//
// Pure functions; any thread.

#include <cstddef>
#include <string>

// Four characters per three bytes; a last group of one byte ends in "==", of two in "=".
std::string Base64Encode(const void* bytes, size_t length);
// Decodes up to the first "=" or the first character outside the alphabet (a blank or a
// line break ends the text). A last group of two or three characters gives one or two
// bytes; a lone last character gives nothing. The result holds raw bytes.
std::string Base64Decode(const std::string& text);
// True for letters, digits, "+" and "/".
bool IsBase64Char(char c);
