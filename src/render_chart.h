// A period's chart bulletin: the board's nights drawn as bars in code page
// 437 with the "@X" colour codes, each line as the bulletins' lines are.
// The calls per night, then the uploads (up) and downloads (down) per
// night; nights not measured are told apart: a missing one is marked, the
// history's first shows no activity. A period of more nights than fit
// draws a bar for each span of nights.
#pragma once

#include <string>
#include <vector>

#include "colors.h"
#include "render_ansi.h"
#include "table_rows.h"
#include "template_file.h"

// The period's two charts, as its chart bulletin shows them under the
// header block; empty for a period without nights.
std::string Chart_Tables(const Color_Codes& c, const Tops& tops);

// The charts between the head and the foot of the sysop's CHART.TPL
// (@TITLE@ the period's label); `drawn` gets the spans of `out` that are
// the template's own bytes. False, with `error`, as Template_Around.
bool Template_Chart(const Sysop_Template& t, const Color_Codes& c, const Tops& tops,
                    const std::string& board, std::string& out, std::vector<Byte_Span>& drawn,
                    std::string& error);
