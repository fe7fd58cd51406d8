/*
 * Splits paths and tidies text byte by byte; FolderOf and FileNameOf both rest on SplitPath.
 */
#include "toolbox/paths.h"

#include "platform/osfiles.h"

PathParts SplitPath(std::string_view path) {
    const std::size_t sep = path.find_last_of("\\/");
    const std::size_t nameStart = sep == std::string_view::npos ? 0 : sep + 1;
    std::size_t dot = path.rfind('.');
    // A dot before the last separator belongs to a folder: "a.b\c" has the name "c" and no
    // extension.
    if (dot == std::string_view::npos || dot < nameStart) dot = path.size();
    PathParts parts;
    // The separator is dropped, so "\a.txt" and "a.txt" both give an empty folder.
    parts.folder = Text(path.substr(0, nameStart == 0 ? 0 : nameStart - 1));
    parts.name = Text(path.substr(nameStart, dot - nameStart));
    if (dot < path.size()) parts.extension = Text(path.substr(dot + 1));
    return parts;
}

Text FolderOf(std::string_view path) { return SplitPath(path).folder; }

Text FileNameOf(std::string_view path) {
    const PathParts parts = SplitPath(path);
    Text result = parts.name + "." + parts.extension;
    // The dot was added even without an extension: "readme" became "readme." and is cut back here.
    if (parts.extension.empty())
        while (!result.empty() && result.back() == '.') result.pop_back();
    return result;
}

platform::FilePath ExeFolder() { return platform::ProgramFile().parent_path(); }

Text LowerCp1251(std::string_view text) {
    Text out(text);
    for (char& c : out) {
        // Where char is signed, bytes from 0xC0 up would be negative and miss the range test.
        const auto b = static_cast<unsigned char>(c);
        if ((b >= 0x41 && b <= 0x5A) || (b >= 0xC0 && b <= 0xDF)) c = static_cast<char>(b + 0x20);
    }
    return out;
}

Text TrimSpaces(std::string_view text) {
    const std::size_t first = text.find_first_not_of(' ');
    if (first == std::string_view::npos) return {};
    const std::size_t last = text.find_last_not_of(' ');
    return Text(text.substr(first, last - first + 1));
}
