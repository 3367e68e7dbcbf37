// A week's tables built by hand for the renderers' chart tests: six nights
// of every kind a chart shows (missing before the history began, the
// history's first, measured ones with a zero and a one, one missing
// between them), each table's rows with their activity by night, and a
// table without rows.
#pragma once

#include <vector>

#include "table_rows.h"

// With `nights`, the period's nights and the rows' activity by night;
// without, the same tables as a run without charts has them.
std::vector<Tops> Charted_Week(bool nights);
