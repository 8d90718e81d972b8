// Byte-level text operations of the expression functions, aware of double-byte
// code pages: cuts never leave half a character, case changes never touch a
// trail byte, searches match only at character starts. Results are views of the
// input or of the scratch buffer passed in. Internal to the expression engine.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace zentavo::store {
class Codec;
}

namespace zentavo::store::expr_detail {

// text[start, start+count) (clamped to the text), with a blank in place of a half
// character at either end.
std::string_view sliceBytes(std::string_view text, std::size_t start, std::size_t count, const Codec& codec,
                            std::string& scratch);
std::string_view changeCase(std::string_view text, bool upper, const Codec& codec, std::string& scratch);
// Byte offset of the occurrence-th match (from 1) of needle in hay at a character
// start, or npos; an empty needle never matches.
std::size_t findAligned(std::string_view needle, std::string_view hay, std::size_t occurrence, const Codec& codec);
std::string_view trimRight(std::string_view text);
std::string_view trimLeft(std::string_view text);
// text padded to width with pad (its first character, a blank when empty), or cut
// to width keeping the left part; left = pad on the left (PADL).
std::string_view padText(std::string_view text, std::size_t width, std::string_view pad, bool left, const Codec& codec,
                         std::string& scratch);
// STR(): value right-aligned in width bytes with up to decimals places.
std::string_view formatStr(double value, int width, int decimals, std::string& scratch);
// EMPTY() for texts: nothing but blanks, tabs and line ends.
bool isBlankText(std::string_view text);

}  // namespace zentavo::store::expr_detail
