#include "record/historyrecord.h"

#include <bit>
#include <cstring>
#include <utility>

#include "history/lines.h"

namespace record {

namespace {

// Where a defeat line's text ends, and its margin when it has one; nothing
// when it is no defeat the game writes.
struct Defeat {
    bool margin = false;
    std::int64_t ms = 0;
};
inline const char* ReadDefeat(const char* p, const char* end, Defeat& d) {
    history::Defeat line;
    const char* const after = history::DefeatAt(p, end, line);
    if (!after || line.right < 0 || line.chosen < -1) return nullptr;
    // A press between the squares names square -1: it chose no time.
    d.margin = line.chosen >= 0;
    d.ms = std::int64_t{line.rightMs} - line.chosenMs;
    return after;
}

// Where the line after the break at q starts; none when there is no break
// at q or the block ends on a CR (an LF may follow in the next block).
const char* AfterBreak(const char* q, const char* end) {
    if (q >= end) return nullptr;
    if (*q == '\n') return q + 1;
    if (*q != '\r' || q + 1 == end) return nullptr;
    return q[1] == '\n' ? q + 2 : q + 1;
}

bool Playable(std::int32_t v, const SettingSpec& setting) {
    return v >= setting.playable.low && v <= setting.playable.high;
}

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

std::size_t CountMix::Slot(std::int32_t c) {
    if (lost) return kCounts;
    for (std::size_t i = 0; i < size; ++i)
        if (count[i] == c) return i;
    if (size == kCounts) {
        Lose();
        return kCounts;
    }
    count[size] = c;
    games[size] = 0;
    return size++;
}

void CountMix::Add(const CountMix& m, std::uint64_t gamesAfter) {
    if (lost) return;
    if (m.lost || gamesAfter > kGames) return Lose();
    for (std::size_t i = 0; i < m.size; ++i) {
        const std::size_t slot = Slot(m.count[i]);
        if (slot == kCounts) return;
        games[slot] += m.games[i];
    }
}

void Tally::Add(const Tally& t) {
    mix.Add(t.mix, games + t.games);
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

std::uint32_t Form::WinsOfLast(std::uint32_t n) const {
    const std::uint64_t mask = n >= 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << n) - 1;
    return static_cast<std::uint32_t>(std::popcount(recent & mask));
}

const Player* Record::Find(std::string_view name) const {
    for (const Player& p : players)
        if (p.name == name) return &p;
    return nullptr;
}

Day DayOfStamp(std::string_view s) {
    const std::optional<LocalDateTime> t = history::ReadStamp(s);
    return t ? t->year * 10000 + t->month * 100 + t->day : 0;
}

int DaysInMonth(int year, int month) { return history::DaysInMonth(year, month); }

// Howard Hinnant's days_from_civil: the proleptic Gregorian calendar.
std::int32_t DayNumber(Day day) {
    int y = day / 10000;
    const int m = day / 100 % 100, d = day % 100;
    y -= m <= 2;
    const int era = (y >= 0 ? y : y - 399) / 400;
    const int yoe = y - era * 400;
    const int doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const int doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

Day DayOfNumber(std::int32_t number) {
    const int z = number + 719468;
    const int era = (z >= 0 ? z : z - 146096) / 146097;
    const int doe = z - era * 146097;
    const int yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const int mp = (5 * doy + 2) / 153;
    const int d = doy - (153 * mp + 2) / 5 + 1;
    const int m = mp < 10 ? mp + 3 : mp - 9;
    return (yoe + era * 400 + (m <= 2)) * 10000 + m * 100 + d;
}

void Reader::Feed(std::string_view bytes) {
    const char* p = bytes.data();
    const char* const end = p + bytes.size();
    std::optional<BreakFinder> breaks;
    while (p < end) {
        // The game's own result lines are read where they stand, their end
        // found by reading them; anything else is cut at its break first.
        if (pending_.empty() && !tooLong_)
            if (const char* next = ResultLine(p, end)) {
                p = next;
                continue;
            }
        if (!breaks) breaks.emplace(p, end);
        const char* const stop = breaks->Next(p);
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
            Overlong();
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
        Overlong();
    } else if (!pending_.empty()) {
        Line(pending_);
    }
    pending_.clear();
    tooLong_ = false;
    if (current_ != kNobody) record_.latest = current_;
    for (Player& p : record_.players) {
        if (!p.rows.empty()) p.rows.back().form = p.form;
        p.total = {};
        for (const Row& row : p.rows) p.total.Add(row.tally);
    }
    tally_ = nullptr;
    return std::move(record_);
}

void Reader::Line(std::string_view line) {
    if (line.empty()) return;  // no line the game writes, and nothing to tell
    ++record_.lines;
    const char* const begin = line.data();
    const char* const end = begin + line.size();
    if (history::VictoryAt(begin, end) == end) return Game(true, false, 0);
    if (history::StartsAs(history::kDefeatForm, line)) {
        Defeat d;
        if (ReadDefeat(begin, end, d) == end) return Game(false, d.margin, d.ms);
        return Unreadable();
    }
    if (history::StartsAs(history::kSettingsForm, line)) {
        if (!Settings(line)) Unreadable();
        return;
    }
    std::string_view name, stamp;
    if (history::ReadNameLine(line, name, stamp) && line.find('\0') == std::string_view::npos)
        return NameLine(name, stamp);
    Unreadable();
}

bool Reader::Settings(std::string_view line) {
    const char* const end = line.data() + line.size();
    history::Settings s;
    if (history::SettingsAt(line.data(), end, s) != end) return false;
    // Outside the dialog's ranges is still what the game plays, as long as
    // it can be played at all; beyond that the game never wrote the line.
    if (!Playable(s.count, kCountSetting) || !Playable(s.minShowMs, kMinShowSetting) || !Playable(s.gapMs, kGapSetting))
        return false;
    count_ = s.count;
    minShowMs_ = s.minShowMs;
    gapMs_ = s.gapMs;
    chanceOfCount_ = 1.0 / s.count;
    ++settingsVersion_;
    return true;
}

void Reader::NameLine(std::string_view name, std::string_view stamp) {
    current_ = kNobody;
    tally_ = nullptr;
    if (only_ && name != *only_) {
        untallied_ = Untallied::NotAskedFor;
        return;
    }
    auto found = byName_.find(Text(name));
    if (found == byName_.end()) {
        if (record_.players.size() >= kMaxPlayers) {
            ++record_.runsBeyondLimit;
            untallied_ = Untallied::BeyondLimit;
            return;
        }
        found = byName_.emplace(Text(name), record_.players.size()).first;
        Player player;
        player.name = Text(name);
        record_.players.push_back(std::move(player));
    }
    current_ = found->second;
    Player& player = record_.players[current_];
    ++player.runs;
    const Day day = DayOfStamp(stamp);
    day_ = day;
    countRow_ = kNoCountRow;
    const bool sameDay =
        grouping_ != Grouping::ByRun && !player.rows.empty() && day != 0 && player.rows.back().lastDay == day;
    if (sameDay)
        player.rows.back().lastRun = player.runs;
    else
        NewRow(player, day);
    tally_ = &record_.players[current_].rows.back().tally;
    rowSettings_ = kNoSettings;
}

void Reader::NewRow(Player& player, Day day) {
    // The row before is done: its form is the player's now.
    if (!player.rows.empty()) player.rows.back().form = player.form;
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
            joined.form = rows[i + 1].form;
        }
        rows[kept++] = joined;
    }
    rows_ -= rows.size() - kept;
    rows.resize(kept);
}

void Reader::Game(bool won, bool withMargin, std::int64_t margin) {
    if (!tally_) {
        if (untallied_ == Untallied::BeforeAnyName)
            ++record_.withoutName;
        else if (untallied_ == Untallied::BeyondLimit)
            ++record_.gamesBeyondLimit;
        else if (untallied_ == Untallied::AfterOverlong)
            ++record_.afterOverlong;
        return;
    }
    Tally& t = *tally_;
    ++t.games;
    t.wins += won;
    t.chanceSum += chanceOfCount_;
    // The settings change seldom: the row takes them in once a change.
    if (rowSettings_ != settingsVersion_) {
        t.count.Add(count_);
        t.minShowMs.Add(minShowMs_);
        t.gapMs.Add(gapMs_);
        mixSlot_ = t.mix.Slot(count_);
        countRow_ = CountRowOf(record_.players[current_]);
        rowSettings_ = settingsVersion_;
    }
    if (!t.mix.lost) {
        if (t.games > CountMix::kGames)
            t.mix.Lose();
        else
            ++t.mix.games[mixSlot_];
    }
    if (withMargin) {
        ++t.margins;
        t.marginSum += margin;
        t.marginMax = std::max(t.marginMax, margin);
    }
    Player& player = record_.players[current_];
    player.form.recent = player.form.recent << 1 | std::uint64_t{won};
    ++player.form.games;
    if (won) {
        if (++player.streak > player.longestStreak) {
            player.longestStreak = player.streak;
            player.longestStreakDay = day_;
        }
    } else {
        player.streak = 0;
    }
    if (countRow_ == kNoCountRow) {
        ++player.gamesAtCountsNotKept;
        return;
    }
    CountRow& c = player.counts[countRow_];
    ++c.tally.games;
    c.tally.wins += won;
    c.tally.chanceSum += chanceOfCount_;
    if (withMargin) {
        ++c.tally.margins;
        c.tally.marginSum += margin;
        c.tally.marginMax = std::max(c.tally.marginMax, margin);
    }
    // The last 20 at this Count: the game 20 back leaves as this one comes.
    c.winsOfLast20 += std::uint32_t{won} - (c.tally.games > 20 ? c.last20 >> 19 & 1 : 0);
    c.last20 = (c.last20 << 1 | std::uint32_t{won}) & 0xFFFFF;
    if (c.tally.games >= 20) c.best20 = std::max(c.best20, c.winsOfLast20);
}

// The player's row for the Count played, made at its first game; none past
// kMaxCountRows. Also takes in the run's day.
std::size_t Reader::CountRowOf(Player& player) {
    for (std::size_t i = 0; i < player.counts.size(); ++i)
        if (player.counts[i].count == count_) {
            CountRow& c = player.counts[i];
            if (day_ != 0) {
                c.firstDay = c.firstDay == 0 ? day_ : std::min(c.firstDay, day_);
                c.lastDay = std::max(c.lastDay, day_);
            }
            return i;
        }
    if (countRows_ >= kMaxCountRows) return kNoCountRow;
    ++countRows_;
    CountRow c;
    c.count = count_;
    c.firstDay = c.lastDay = day_;
    c.tally.count.Add(count_);
    player.counts.push_back(c);
    return player.counts.size() - 1;
}

const char* Reader::ResultLine(const char* p, const char* end) {
    Defeat d;
    const char* q = history::VictoryAt(p, end);
    const bool won = q != nullptr;
    if (!won && !(q = ReadDefeat(p, end, d))) return nullptr;
    const char* const next = AfterBreak(q, end);
    if (!next) return nullptr;
    ++record_.lines;
    Game(won, d.margin, d.ms);
    return next;
}

void Reader::Unreadable() {
    ++record_.unreadable;
    if (tally_) ++tally_->unreadable;
}

// A line past kMaxLine is no result or settings line, which are short: it is
// a name line (a name may be of any length), or lines run together where
// their breaks were lost, which may have held one. Either way whose games
// follow is not known, so until the next name line they are nobody's rather
// than the player's before. The line counts as unreadable in the run it ends.
void Reader::Overlong() {
    ++record_.lines;
    Unreadable();
    current_ = kNobody;
    tally_ = nullptr;
    untallied_ = Untallied::AfterOverlong;
}

std::optional<Record> ReadRecord(const platform::FilePath& path, Grouping grouping, const std::optional<Text>& only) {
    std::optional<Reader> reader;
    const platform::FileStatus status = platform::RetryFileCall([&] {
        reader.emplace(grouping, only);
        return platform::StreamFileBlocks(path, [&](std::string_view block) { reader->Feed(block); });
    });
    if (status != platform::FileStatus::Done) return std::nullopt;
    return reader->Finish();
}

}  // namespace record
