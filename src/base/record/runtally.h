// The games judged in this run of the program, and how many of them on
// times the screen did not confirm. The history keeps no such mark, so only
// the run that played them can tell; the record's window says it beside
// what it read.
#pragma once

struct RunTally {
    int games = 0;
    int unconfirmed = 0;
    void Add(bool timesConfirmed) {
        ++games;
        unconfirmed += timesConfirmed ? 0 : 1;
    }
};
