// The history's lines under the name the settings store still includes them
// by; they live in history/lines.h, which new code includes.
#pragma once

#include "history/lines.h"

using history::SettingsLine;
