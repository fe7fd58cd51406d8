#include "record/historyrecord.h"

#include <cstring>

namespace record {

namespace {

constexpr std::string_view kVictory = "   Победа!"_w;
constexpr std::string_view kDefeatLead = "   Поражение! Правильный ответ "_w;
constexpr std::string_view kMs = " мс), а не "_w;
constexpr std::string_view kMsEnd = " мс)!"_w;
constexpr std::string_view kSettingsLead = "   Параметры: Count = "_w;
constexpr std::string_view kNameMark = " :> ";

// Reads the history's lines left to right; every step answers whether the
// line still reads as expected.
class Cursor {
public:
    explicit Cursor(std::string_view text) : rest_(text) {}
    bool Literal(std::string_view s) {
        if (!rest_.starts_with(s)) return false;
        rest_.remove_prefix(s.size());
        return true;
    }
    // A decimal integer as the history writes it, within 32 bits.
    bool Int(std::int32_t& value) {
        std::size_t i = 0;
        const bool minus = !rest_.empty() && rest_[0] == '-';
        if (minus) ++i;
        std::int64_t v = 0;
        const std::size_t digits = i;
        for (; i < rest_.size() && rest_[i] >= '0' && rest_[i] <= '9'; ++i) {
            v = v * 10 + (rest_[i] - '0');
            if (v > (std::int64_t{1} << 31)) return false;
        }
        if (i == digits) return false;
        if (minus) v = -v;
        if (v < std::numeric_limits<std::int32_t>::min() || v > std::numeric_limits<std::int32_t>::max()) return false;
        value = static_cast<std::int32_t>(v);
        rest_.remove_prefix(i);
        return true;
    }
    bool AtEnd() const { return rest_.empty(); }

private:
    std::string_view rest_;
};

bool Digits(std::string_view s, std::size_t at, std::size_t n, int& value) {
    value = 0;
    for (std::size_t i = at; i < at + n; ++i) {
        if (s[i] < '0' || s[i] > '9') return false;
        value = value * 10 + (s[i] - '0');
    }
    return true;
}

bool Playable(std::int32_t v, std::int64_t high) { return v >= 1 && v <= high; }

// The bytes up to the first CR or LF, searching from p; the positions of
// the next CR and LF are remembered, so a block of lone breaks of one kind
// is searched once, not once a line.
class BreakFinder {
public:
    BreakFinder(const char* begin, const char* end) : end_(end), cr_(Find(begin, '\r')), lf_(Find(begin, '\n')) {}
    const char* Next(const char* p) {
        if (cr_ && cr_ < p) cr_ = Find(p, '\r');
        if (lf_ && lf_ < p) lf_ = Find(p, '\n');
        if (!cr_) return lf_ ? lf_ : end_;
        if (!lf_) return cr_;
        return std::min(cr_, lf_);
    }

private:
    const char* Find(const char* p, char c) const {
        return static_cast<const char*>(std::memchr(p, c, static_cast<std::size_t>(end_ - p)));
    }
    const char* end_;
    const char* cr_;
    const char* lf_;
};

}  // namespace

void Tally::Add(const Tally& t) {
    games += t.games;
    wins += t.wins;
    chanceSum += t.chanceSum;
    count.Add(t.count);
    minShowMs.Add(t.minShowMs);
    gapMs.Add(t.gapMs);
    margins += t.margins;
    marginSum += t.marginSum;
    marginMax = std::max(marginMax, t.marginMax);
    unreadable += t.unreadable;
}

const Player* Record::Find(std::string_view name) const {
    for (const Player& p : players)
        if (p.name == name) return &p;
    return nullptr;
}

Day DayOfStamp(std::string_view s) {
    // dd.mm.yyyy hh:nn:ss
    if (s.size() != 19 || s[2] != '.' || s[5] != '.' || s[10] != ' ' || s[13] != s[16]) return 0;
    int day = 0, month = 0, year = 0, hour = 0, minute = 0, second = 0;
    if (!Digits(s, 0, 2, day) || !Digits(s, 3, 2, month) || !Digits(s, 6, 4, year) || !Digits(s, 11, 2, hour) ||
        !Digits(s, 14, 2, minute) || !Digits(s, 17, 2, second))
        return 0;
    if (day < 1 || day > 31 || month < 1 || month > 12 || year < 1 || hour > 23 || minute > 59 || second > 59) return 0;
    return year * 10000 + month * 100 + day;
}

void Reader::Feed(std::string_view bytes) {
    const char* p = bytes.data();
    const char* const end = p + bytes.size();
    BreakFinder breaks(p, end);
    while (p < end) {
        const char* const stop = breaks.Next(p);
        if (stop == end) {
            // The line goes on in the next block.
            if (!tooLong_) {
                const auto piece = static_cast<std::size_t>(end - p);
                if (pending_.size() + piece > kMaxLine) {
                    tooLong_ = true;
                    pending_.clear();
                } else {
                    pending_.append(p, piece);
                }
            }
            return;
        }
        const std::string_view piece(p, static_cast<std::size_t>(stop - p));
        if (tooLong_ || pending_.size() + piece.size() > kMaxLine) {
            ++record_.lines;
            Unreadable();
        } else if (pending_.empty()) {
            Line(piece);
        } else {
            pending_.append(piece);
            Line(pending_);
        }
        pending_.clear();
        tooLong_ = false;
        p = stop + 1;
        // CR LF is one break. When a block ends between the two, the LF
        // ends an empty line in the next, and empty lines say nothing.
        if (*stop == '\r' && p < end && *p == '\n') ++p;
    }
}

Record Reader::Finish() {
    if (tooLong_) {
        ++record_.lines;
        Unreadable();
    } else if (!pending_.empty()) {
        Line(pending_);
    }
    pending_.clear();
    tooLong_ = false;
    if (current_ != kNobody) record_.latest = current_;
    return std::move(record_);
}

void Reader::Line(std::string_view line) {
    if (line.empty()) return;  // no line the game writes, and nothing to tell
    ++record_.lines;
    if (line == kVictory) return Game(true, std::nullopt);
    if (line.starts_with(kDefeatLead)) {
        Cursor c(line);
        std::int32_t right = 0, rightMs = 0, chosen = 0, chosenMs = 0;
        if (c.Literal(kDefeatLead) && c.Int(right) && c.Literal(" (") && c.Int(rightMs) && c.Literal(kMs) &&
            c.Int(chosen) && c.Literal(" (") && c.Int(chosenMs) && c.Literal(kMsEnd) && c.AtEnd() && right >= 0 &&
            chosen >= -1) {
            // A press between the squares names square -1: it chose no time.
            if (chosen < 0) return Game(false, std::nullopt);
            return Game(false, std::int64_t{rightMs} - chosenMs);
        }
        return Unreadable();
    }
    if (line.starts_with(kSettingsLead)) {
        if (!Settings(line)) Unreadable();
        return;
    }
    const std::size_t mark = line.rfind(kNameMark);
    if (mark != std::string_view::npos && line.find('\0') == std::string_view::npos)
        return NameLine(line.substr(0, mark), line.substr(mark + kNameMark.size()));
    Unreadable();
}

bool Reader::Settings(std::string_view line) {
    Cursor c(line);
    std::int32_t count = 0, minShow = 0, gap = 0;
    if (!(c.Literal(kSettingsLead) && c.Int(count) && c.Literal("; minSek = ") && c.Int(minShow) &&
          c.Literal("; interv = ") && c.Int(gap) && c.AtEnd()))
        return false;
    // Outside the dialog's ranges is still what the game plays, as long as
    // it can be played at all; beyond that the game never wrote the line.
    if (!Playable(count, 450 * 450) || !Playable(minShow, 1'000'000'000) || !Playable(gap, 1'000'000'000)) return false;
    count_ = count;
    minShowMs_ = minShow;
    gapMs_ = gap;
    chanceOfCount_ = 1.0 / count;
    return true;
}

void Reader::NameLine(std::string_view name, std::string_view stamp) {
    const Day day = DayOfStamp(stamp);
    auto found = byName_.find(Text(name));
    if (found == byName_.end()) {
        if (record_.players.size() >= kMaxPlayers) {
            ++record_.namesBeyondLimit;
            current_ = kNobody;
            return;
        }
        found = byName_.emplace(Text(name), record_.players.size()).first;
        record_.players.push_back(Player{Text(name), 0, {}, {}});
    }
    current_ = found->second;
    Player& player = record_.players[current_];
    ++player.runs;
    const bool sameDay =
        grouping_ == Grouping::ByDay && !player.rows.empty() && day != 0 && player.rows.back().lastDay == day;
    if (sameDay) {
        player.rows.back().lastRun = player.runs;
        return;
    }
    NewRow(player, day);
}

void Reader::NewRow(Player& player, Day day) {
    Row row;
    row.firstDay = row.lastDay = day;
    row.firstRun = row.lastRun = player.runs;
    player.rows.push_back(row);
    if (++rows_ > kMaxRows) JoinRows();
}

// Halves the rows of the player who has the most, joining neighbours, so
// the rows kept stay within kMaxRows however many runs the history holds.
void Reader::JoinRows() {
    Player* most = &record_.players.front();
    for (Player& p : record_.players)
        if (p.rows.size() > most->rows.size()) most = &p;
    std::vector<Row>& rows = most->rows;
    std::size_t kept = 0;
    for (std::size_t i = 0; i < rows.size(); i += 2) {
        Row joined = rows[i];
        if (i + 1 < rows.size()) {
            joined.lastDay = rows[i + 1].lastDay;
            joined.lastRun = rows[i + 1].lastRun;
            joined.tally.Add(rows[i + 1].tally);
        }
        rows[kept++] = joined;
    }
    rows_ -= rows.size() - kept;
    rows.resize(kept);
}

void Reader::Game(bool won, std::optional<std::int64_t> margin) {
    if (current_ == kNobody) {
        ++record_.withoutName;
        return;
    }
    Player& player = record_.players[current_];
    for (Tally* t : {&player.total, &player.rows.back().tally}) {
        ++t->games;
        if (won) ++t->wins;
        t->chanceSum += chanceOfCount_;
        t->count.Add(count_);
        t->minShowMs.Add(minShowMs_);
        t->gapMs.Add(gapMs_);
        if (margin) {
            ++t->margins;
            t->marginSum += *margin;
            t->marginMax = std::max(t->marginMax, *margin);
        }
    }
}

void Reader::Unreadable() {
    ++record_.unreadable;
    if (current_ == kNobody) return;
    Player& player = record_.players[current_];
    ++player.total.unreadable;
    ++player.rows.back().tally.unreadable;
}

std::optional<Record> ReadRecord(const platform::FilePath& path, Grouping grouping) {
    std::optional<Reader> reader;
    const platform::FileStatus status = platform::RetryFileCall([&] {
        reader.emplace(grouping);
        return platform::StreamFileBlocks(path, [&](std::string_view block) { reader->Feed(block); });
    });
    if (status != platform::FileStatus::Done) return std::nullopt;
    return reader->Finish();
}

}  // namespace record
