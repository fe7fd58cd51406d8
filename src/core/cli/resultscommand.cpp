#include "cli/resultscommand.h"

#include <cstdio>
#include <filesystem>

#include "keeping/filesplace.h"
#include "qt/cp1251qt.h"
#include "record/report.h"
#include "text/shown.h"

namespace {

constexpr std::string_view kNoHistory = "kvadriks: история игр не найдена: не удалось определить папку с файлами"_w;
constexpr std::string_view kUnreadable = "kvadriks: не удалось прочитать историю игр: "_w;
constexpr std::string_view kNoPlayer = "kvadriks: в истории нет игрока «%1»"_w;
constexpr std::string_view kCannotWrite = "kvadriks: не удалось вывести текст"_w;

int Fail(const QString& message) {
    const QByteArray bytes = (message + u'\n').toUtf8();
    std::fwrite(bytes.data(), 1, static_cast<std::size_t>(bytes.size()), stderr);
    return 1;
}

}  // namespace

int PrintResults(const ResultsRequest& request) {
    const platform::FilePath path = request.history.empty() ? HistoryToRead() : request.history;
    if (path.empty()) return Fail(cp1251::ToQString(kNoHistory));
    const record::Grouping grouping = request.byRun     ? record::Grouping::ByRun
                                      : request.byCount ? record::Grouping::ByCount
                                                        : record::Grouping::ByDay;
    const Text player = cp1251::FromQString(request.player);
    // The reader is told the player asked for, so that the limit on the
    // players a whole record keeps never hides one.
    const std::optional<record::Record> read =
        record::ReadRecord(path, grouping, request.onePlayer ? std::optional<Text>(player) : std::nullopt);
    if (!read) return Fail(cp1251::ToQString(kUnreadable) + QString::fromStdU16String(ShownPathUtf16(path)));
    if (request.onePlayer && !read->Find(player))
        return Fail(cp1251::ToQString(kNoPlayer).arg(cp1251::ToQString(ShownName(player))));
    const Text* only = request.onePlayer ? &player : nullptr;
    const Text report = request.csv        ? record::CsvReport(*read, grouping, only)
                        : request.csvExcel ? record::CsvReport(*read, grouping, only, record::kExcelCsv)
                                           : record::PlainReport(*read, grouping, only, record::Today());
    // The BOM is how a spreadsheet opened by a double click knows UTF-8.
    const std::string utf8 = (request.csvExcel ? "\xEF\xBB\xBF" : "") + cp1251::ToUtf8(report);
    if (std::fwrite(utf8.data(), 1, utf8.size(), stdout) != utf8.size() || std::fflush(stdout) != 0)
        return Fail(cp1251::ToQString(kCannotWrite));
    return 0;
}
