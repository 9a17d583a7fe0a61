// Code page 1252 text as UTF-8, for the files read by other programs than the layout editor: the
// JSON summary and the preview picture.
#pragma once

#include <string>
#include <string_view>

namespace skelvane {

// The characters the bytes stand for in code page 1252, as UTF-8. The five bytes that page
// leaves undefined stand for the C1 controls of the same number, as Windows maps them.
std::string Cp1252ToUtf8(std::string_view bytes);

}  // namespace skelvane
