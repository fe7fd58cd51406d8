/*
 * Cuts the running program's path down to its folder.
 */
#include "files/programfolder.h"

// An empty path stays empty here.
platform::FilePath ExeFolder() { return platform::ProgramFile().parent_path(); }
