// The version every program and bulletin names, from the build.
#pragma once

#ifndef QUINTARO_VERSION
#error "the build gives QUINTARO_VERSION"
#endif
constexpr const char* Version_Text = QUINTARO_VERSION;
