// The folder the running program stands in.
#pragma once

#include "files/osfiles.h"

// The running program's folder, as the system spells it; empty when the
// system cannot name it. Never the current folder in its place.
platform::FilePath ExeFolder();
