// The player's record read from a history's bytes in one block, as the
// record's tests write their histories.
#pragma once

#include <optional>
#include <string_view>
#include <utility>

#include "record/historyrecord.h"

inline record::Record ReadWhole(std::string_view bytes, record::Grouping g = record::Grouping::ByDay,
                                std::optional<Text> only = std::nullopt) {
    record::Reader reader(g, std::move(only));
    reader.Feed(bytes);
    return reader.Finish();
}
