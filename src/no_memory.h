// The stop of either program when memory runs out, for all but the users'
// records.
#pragma once

constexpr const char* No_Memory = "Insufficient Main Memory!";
