// The preview picture of a placed board as an SVG 1.1 document: each part a box in the colour of
// its library, labelled with its reference and, smaller, its value; the airwires of each net as
// thin lines, those of large nets faint; a legend of the libraries beside the board.
#pragma once

#include <string>

namespace skelvane {

struct ConversionState;

// The picture of state.Board and PartsDb. Texts of the report are code page 1252 and are written
// as the characters they stand for; a control character becomes "?". One <g class="part">
// element per part; a board that was not placed gives a picture without parts.
std::string PreviewSvgText(const ConversionState& state);

}  // namespace skelvane
