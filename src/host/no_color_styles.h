// The screen without colours (NO_COLOR, --color=never): each attribute becomes the terminal's
// own colours with bold, underline or reverse, chosen from what the frame shows, so that what
// the colours told apart stays apart. The background most of the screen has is plain, every
// other background reverse; on each background the text colour most of its characters have is
// plain, a lighter one bold and a darker one underlined. Pure; the terminal gives the writer
// the table of each frame.
#pragma once

#include <array>
#include <cstdint>

#include "host/screen_frame.h"
#include "host/terminal_colors.h"

namespace host {

using StyleTable = std::array<CellStyle, 256>;

StyleTable NoColorStyles(const Frame& frame);

}  // namespace host
