// kvadriks --results: the player's record from the history, printed as
// UTF-8 text or CSV on standard output. No application object, no display,
// and nothing written anywhere.
#pragma once

#include "cli/commandline.h"

// The exit code: 0 when printed; 1 when the history cannot be found or
// read, the player named is not in it, or the text cannot be written.
int PrintResults(const ResultsRequest& request);
