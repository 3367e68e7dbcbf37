// Each period table row's movement since the previous period: its place
// against the same user's or city's (by its bytes) in the previous
// period's table of the same kind. Both rank tonight's records, so a user
// is matched by record: a name's first record holds its name as the
// history matches it, and a later record of a name is a user of its own.
#pragma once

#include "table_rows.h"

// Marks every table of `tonight` as showing its movement; without a
// previous period's tables (no night before the period), a blank one.
void Mark_Movement(Tops& tonight, const Tops* previous);
