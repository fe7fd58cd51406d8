// <windows.h> as the program's Windows files want it: without the min and
// max macros and without the parts of the API nothing here uses.
#pragma once

#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
