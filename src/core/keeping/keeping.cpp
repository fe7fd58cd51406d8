/*
 * Wires the fault reporter into the history log and settings store.
 */
#include "keeping/keeping.h"

#include <utility>

Keeping::Keeping(FilesPlace place) : place_(std::move(place)), history_(place_), settings_(history_, &faults_) {
    history_.TellFaultsTo(&faults_);
}
