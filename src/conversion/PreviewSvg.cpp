/*
 * Draws a placed board as one SVG text: a coloured box for each part, the nets as straight lines
 * between parts, and a legend of libraries at the right. PreviewSvgText takes parts, libraries and
 * nets from a const state and first derives the sizes from the two grid steps. It then finds the
 * extent of the board, because the lambdas that map board points into the picture depend on it.
 * Markup is appended in painting order, so the background lies under the parts and the airwires
 * over them. Text from the state passes through Escaped before it enters the markup.
 */
#include "conversion/PreviewSvg.h"

#include <algorithm>
#include <cstdint>
#include <string_view>
#include <vector>

#include "conversion/Board.h"
#include "conversion/ConnectedPlacement.h"
#include "conversion/ConversionState.h"
#include "support/Utf8Text.h"

namespace skelvane {

namespace {

// The picture's unit is a tenth of the board's, so that a box of 0.8 cells and the text sizes
// are whole numbers.
constexpr std::int64_t kScale = 10;
constexpr std::int64_t kPixelsPerCell = 64;  // the picture's size when shown at 100%

// Text for XML character data and attribute values.
std::string Escaped(std::string_view bytes) {
  std::string text;
  // The conversion comes first, so a character may arrive here as several bytes. Those bytes are
  // all 0x80 or above, match no case and are copied unchanged.
  for (char c : Cp1252ToUtf8(bytes)) {
    switch (c) {
      case '&':
        text += "&amp;";
        break;
      case '<':
        text += "&lt;";
        break;
      case '>':
        text += "&gt;";
        break;
      case '"':
        text += "&quot;";
        break;
      // The cast matters where char is signed: without it the bytes of a multi-byte character
      // would be negative, count as below 0x20 and turn into question marks.
      default:
        // XML 1.0 allows no control characters but tab, line feed and carriage return.
        text += static_cast<unsigned char>(c) < 0x20 ? '?' : c;
    }
  }
  return text;
}

void Number(std::string* out, std::int64_t value) { *out += std::to_string(value); }

// Appends name="value" with a number.
void Attribute(std::string* out, std::string_view name, std::int64_t value) {
  *out += ' ';
  *out += name;
  *out += "=\"";
  Number(out, value);
  *out += '"';
}

// A label that would run out of its box (a character is about 0.6 of the font size wide) is
// squeezed to fit into it.
void FitInto(std::string* out, std::string_view text, std::int64_t font_size, std::int64_t box_w) {
  // With box_w 80 the limit is 73. At font size 32, "U1" needs 38 and is left alone, while "U100"
  // needs 76 and gets textLength 73. The callers pass the unescaped text, so an ampersand counts
  // as one character and not as five.
  std::int64_t fit = box_w * 92 / 100;
  if (static_cast<std::int64_t>(text.size()) * font_size * 6 / 10 <= fit) return;
  Attribute(out, "textLength", fit);
  *out += " lengthAdjust=\"spacingAndGlyphs\"";
}

}  // namespace

// The board is drawn with its y axis pointing up, as the layout editor has it; SVG's points down.
std::string PreviewSvgText(const ConversionState& state) {
  std::vector<BoardPart> parts = BoardParts(state);
  std::vector<std::string> libraries = BoardLibraries(state);
  const std::int64_t cell_w = state.Board.step_x * kScale;
  const std::int64_t cell_h = state.Board.step_y * kScale;
  const std::int64_t box_w = cell_w * 8 / 10;
  const std::int64_t box_h = cell_h * 8 / 10;
  // The legend's line height, which also sets its margins. The lower bound of 1 keeps it from
  // vanishing on a very small cell.
  const std::int64_t line_h = std::max<std::int64_t>(1, std::min(cell_w, cell_h) / 3);

  std::int64_t min_x = 0, max_x = 0, min_y = 0, max_y = 0;
  // The first part seeds all four limits, so a board far from the origin isn't stretched to
  // include 0 0. Without parts they stay 0 and the board area is a single cell.
  for (std::size_t i = 0; i < parts.size(); ++i) {
    const BoardPoint& at = parts[i].at;
    if (i == 0 || at.x < min_x) min_x = at.x;
    if (i == 0 || at.x > max_x) max_x = at.x;
    if (i == 0 || at.y < min_y) min_y = at.y;
    if (i == 0 || at.y > max_y) max_y = at.y;
  }
  // The centre of a part's box, in the picture.
  auto px = [&](const BoardPoint& at) { return (at.x - min_x) * kScale + cell_w / 2; };
  // Subtracting from max_y turns the axis over: with steps of 10 and max_y 0, a part at y 0 lands
  // at 50 and one at y -10 at 150.
  auto py = [&](const BoardPoint& at) { return (max_y - at.y) * kScale + cell_h / 2; };
  // The limits are positions of parts, so one more cell is added for the halves at both edges: x
  // from 0 to 20 with step 10 gives 300.
  const std::int64_t board_w = (max_x - min_x) * kScale + cell_w;
  const std::int64_t board_h = (max_y - min_y) * kScale + cell_h;
  std::int64_t legend_w = 0;
  for (const std::string& library : libraries) {
    legend_w = std::max<std::int64_t>(legend_w, static_cast<std::int64_t>(library.size()));
  }
  legend_w = line_h * 2 + legend_w * line_h * 6 / 10 + line_h;
  const std::int64_t legend_h = line_h * (2 + static_cast<std::int64_t>(libraries.size()));
  const std::int64_t width = board_w + legend_w;
  const std::int64_t height = std::max(board_h, legend_h);

  std::string svg;
  svg.reserve(parts.size() * 200 + 4096);
  svg +=
      "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"no\"?>\n"
      "<!DOCTYPE svg PUBLIC \"-//W3C//DTD SVG 1.1//EN\" "
      "\"http://www.w3.org/Graphics/SVG/1.1/DTD/svg11.dtd\">\n"
      "<svg xmlns=\"http://www.w3.org/2000/svg\" version=\"1.1\"";
  // Both sizes are divided by cell_w, which keeps the proportions of the viewBox even when cells
  // aren't square. A width of 300 with cell_w 100 becomes 192 pixels.
  Attribute(&svg, "width", width * kPixelsPerCell / cell_w);
  Attribute(&svg, "height", height * kPixelsPerCell / cell_w);
  svg += " viewBox=\"0 0 ";
  Number(&svg, width);
  svg += ' ';
  Number(&svg, height);
  svg += "\">\n<title>";
  svg += Escaped(ShownInputName(state));
  svg += "</title>\n<style type=\"text/css\"><![CDATA[\n";
  svg += "text{font-family:sans-serif;text-anchor:middle}\n";
  const std::int64_t reference_size = std::max<std::int64_t>(1, box_h * 4 / 10);
  const std::int64_t value_size = std::max<std::int64_t>(1, box_h * 22 / 100);
  svg += ".r{font-size:" + std::to_string(reference_size) + "px}\n";
  svg += ".v{font-size:" + std::to_string(value_size) + "px;fill:#333}\n";
  svg += ".k{font-size:" + std::to_string(line_h * 7 / 10) + "px;text-anchor:start}\n";
  svg += "rect{stroke:#222;stroke-width:" + std::to_string(std::max<std::int64_t>(1, box_h / 40)) +
         "}\n";
  std::string wire_width = std::to_string(std::max<std::int64_t>(1, box_h / 30));
  svg += ".w{fill:none;stroke:#C00000;stroke-opacity:0.7;stroke-width:" + wire_width + "}\n";
  svg += ".f{fill:none;stroke:#808080;stroke-opacity:0.2;stroke-width:" + wire_width + "}\n";
  // The class number is the index in libraries. The part boxes use library_index and the legend
  // its row number, so all three must follow the same order.
  for (std::size_t i = 0; i < libraries.size(); ++i) {
    svg +=
        ".l" + std::to_string(i) + "{fill:" + LibraryColour(static_cast<std::int32_t>(i)) + "}\n";
  }
  svg += "]]></style>\n";
  // The inline style overrides the stylesheet's rule for rect, which would give the background an
  // outline.
  svg += "<rect x=\"0\" y=\"0\"";
  Attribute(&svg, "width", width);
  Attribute(&svg, "height", height);
  svg += " style=\"fill:#FFFFFF;stroke:none\"/>\n";

  svg += "<g id=\"parts\">\n";
  for (const BoardPart& part : parts) {
    std::int64_t x = px(part.at);
    std::int64_t y = py(part.at);
    svg += "<g class=\"part\"><title>";
    svg += Escaped(part.reference);
    svg += ' ';
    svg += Escaped(part.value);
    svg += " (";
    svg += Escaped(part.package);
    svg += ", ";
    svg += Escaped(part.library);
    svg += ")</title><rect class=\"l" + std::to_string(part.library_index) + "\"";
    // px and py give the centre, but a rect is placed by its top left corner.
    Attribute(&svg, "x", x - box_w / 2);
    Attribute(&svg, "y", y - box_h / 2);
    Attribute(&svg, "width", box_w);
    Attribute(&svg, "height", box_h);
    svg += "/><text class=\"r\"";
    Attribute(&svg, "x", x);
    Attribute(&svg, "y", y);
    FitInto(&svg, part.reference, reference_size, box_w);
    svg += '>';
    svg += Escaped(part.reference);
    svg += "</text><text class=\"v\"";
    Attribute(&svg, "x", x);
    Attribute(&svg, "y", y + box_h * 3 / 10);
    FitInto(&svg, part.value, value_size, box_w);
    svg += '>';
    svg += Escaped(part.value);
    svg += "</text></g>\n";
  }
  svg += "</g>\n<g id=\"airwires\">\n";
  const BoardNets& nets = state.Board.nets;
  for (std::int32_t net = 0; net < nets.NetCount(); ++net) {
    // A net with fewer than two parts has nothing to connect.
    if (nets.NetSize(net) < 2) continue;
    std::vector<BoardPoint> points = NetPoints(nets, net, state.Board.positions);
    svg += nets.NetSize(net) > kLargeNetParts ? "<path class=\"f\" d=\"" : "<path class=\"w\" d=\"";
    // Edges hold indices into points, so they are valid just for this net's list. Each becomes a
    // separate piece of the one path, such as M50 50L150 50 for neighbours in the top row.
    for (const Airwire& edge : SpanningTree(points)) {
      svg += 'M';
      Number(&svg, px(points[edge.from]));
      svg += ' ';
      Number(&svg, py(points[edge.from]));
      svg += 'L';
      Number(&svg, px(points[edge.to]));
      svg += ' ';
      Number(&svg, py(points[edge.to]));
    }
    svg += "\"><title>";
    svg += Escaped(nets.names[net]);
    svg += "</title></path>\n";
  }
  svg += "</g>\n<g id=\"legend\">\n";
  for (std::size_t i = 0; i < libraries.size(); ++i) {
    // Rows start one line down, matching the two spare lines counted in legend_h.
    std::int64_t y = line_h * (1 + static_cast<std::int64_t>(i));
    svg += "<rect class=\"l" + std::to_string(i) + "\"";
    Attribute(&svg, "x", board_w + line_h);
    Attribute(&svg, "y", y);
    Attribute(&svg, "width", line_h * 7 / 10);
    Attribute(&svg, "height", line_h * 7 / 10);
    svg += "/><text class=\"k\"";
    Attribute(&svg, "x", board_w + line_h * 2);
    Attribute(&svg, "y", y + line_h * 6 / 10);
    svg += '>';
    svg += libraries[i].empty() ? std::string("(no library)") : Escaped(libraries[i]);
    svg += "</text>\n";
  }
  svg += "</g>\n</svg>\n";
  return svg;
}

}  // namespace skelvane
