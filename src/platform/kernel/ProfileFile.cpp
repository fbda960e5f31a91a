#include "platform/kernel/ProfileFile.h"

#include "platform/kernel/Files.h"
#include "platform/kernel/UserFolder.h"

#include <algorithm>
#include <cstring>
#include <deque>
#include <optional>
#include <utility>
#include <vector>

// How the settings file is read and written. The rules aim at what the old
// settings service gave for the same bytes, and at never failing on odd files:
//
// - The file is bytes (Latin-1 text). A UTF-8 byte order mark at its very start
//   is skipped for reading and kept on writing.
// - A line ends at LF, CR LF or a lone CR; the last line needs no line end.
//   Lines may be of any length; a value handed back is cut to the caller's buffer.
// - A section starts at a line whose first non-blank character is '[' and that
//   holds a ']': the name is what lies between them, trimmed; text after the ']'
//   is ignored. A "[name" line without ']' is not a header (so the keys under it
//   stay in the section before it).
// - A key line is any other line holding '=': the name is the text before the
//   first '=', the value the text after it, both trimmed of blanks and tabs. So
//   "Change = 2" reads "2", and "DeathNotice1= " reads as an empty value.
// - Lines without '=', blank lines, lines starting with ';' and key lines before
//   the first header are never found, and are kept as they are on writing.
// - Names compare without regard to ASCII case. A section name that occurs
//   twice: only the first one counts. A key that occurs twice in it: the first
//   one counts, and the writer replaces that one.
// - Binary bytes are ordinary characters, except that a value handed back ends
//   at its first NUL byte (the service hands out C strings).
// - The writer puts "key=value" with the value as it stands; it adds a missing
//   key after the last non-blank line of its section and a missing section at
//   the end of the file, using the file's own line end (LF for a new file).
//   Names or values holding a line break, a '=' in a key or a ']' in a section
//   name would change other lines, so such a write is refused.
// - Every write replaces the file atomically (temporary file, fsync, rename): a
//   crash or a full disk never leaves a torn or emptied settings file, which the
//   old service could.

namespace jk::kernel {

namespace {

namespace fs = std::filesystem;

// Settings files are tiny; anything larger is not ours to rewrite.
constexpr std::uintmax_t kMaxFileSize = 16u << 20;
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

bool isBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view trim(std::string_view text)
{
    while (!text.empty() && isBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && isBlank(text.back()))
        text.remove_suffix(1);
    return text;
}

char asciiLower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool sameName(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (asciiLower(a[i]) != asciiLower(b[i]))
            return false;
    }
    return true;
}

struct Line {
    std::string_view text;   // without its line end
    std::string_view ending; // "", "\n", "\r\n" or "\r"
};

enum class LineKind { Other, Section, Key };

struct Parsed {
    LineKind kind = LineKind::Other;
    std::string_view name;
    std::string_view value;
};

Parsed classify(std::string_view text)
{
    std::string_view t = trim(text);
    if (t.empty() || t.front() == ';')
        return {};
    if (t.front() == '[') {
        std::size_t close = t.find(']');
        if (close != std::string_view::npos)
            return {LineKind::Section, trim(t.substr(1, close - 1)), {}};
    }
    std::size_t equals = t.find('=');
    if (equals == std::string_view::npos)
        return {};
    return {LineKind::Key, trim(t.substr(0, equals)), trim(t.substr(equals + 1))};
}

/// Calls each(line) for every line of content, in order, in one pass: the next LF
/// and the next CR are each searched for once (memchr), not at every line.
template <typename Each>
void forEachLine(std::string_view content, Each each)
{
    const char* const begin = content.data();
    const std::size_t size = content.size();
    auto nextOf = [&](char c, std::size_t from) {
        const void* hit = from < size ? std::memchr(begin + from, c, size - from) : nullptr;
        return hit ? static_cast<std::size_t>(static_cast<const char*>(hit) - begin) : size;
    };
    std::size_t nextLf = nextOf('\n', 0);
    std::size_t nextCr = nextOf('\r', 0);
    std::size_t start = 0;
    while (start < size) {
        if (nextLf < start)
            nextLf = nextOf('\n', start);
        if (nextCr < start)
            nextCr = nextOf('\r', start);
        const std::size_t end = std::min(nextLf, nextCr);
        if (end == size) {
            each(Line{content.substr(start), {}});
            break;
        }
        std::size_t next = end + 1;
        if (content[end] == '\r' && next < size && content[next] == '\n')
            ++next;
        each(Line{content.substr(start, end - start), content.substr(end, next - end)});
        start = next;
    }
}

std::vector<Line> splitLines(std::string_view content)
{
    std::vector<Line> lines;
    forEachLine(content, [&](const Line& line) { lines.push_back(line); });
    return lines;
}

std::string tooLargeLine(const fs::path& path)
{
    return path.string() + " is larger than 16 MiB: not a settings file, skipped (defaults used, "
           "never rewritten)";
}

/// The file's bytes, or why not. Too large a file is said once on stderr.
ReadStatus readSettingsBytes(const fs::path& path, std::string& content)
{
    const ReadStatus status = readRegularFile(path, content, kMaxFileSize);
    if (status == ReadStatus::TooLarge)
        warnOnce(tooLargeLine(path));
    return status;
}

std::string_view withoutByteOrderMark(std::string_view content)
{
    if (content.substr(0, kByteOrderMark.size()) == kByteOrderMark)
        content.remove_prefix(kByteOrderMark.size());
    return content;
}

/// Index of the first header line of the section, if any.
std::optional<std::size_t> findSection(const std::vector<Line>& lines, std::string_view section)
{
    for (std::size_t i = 0; i < lines.size(); ++i) {
        Parsed p = classify(lines[i].text);
        if (p.kind == LineKind::Section && sameName(p.name, section))
            return i;
    }
    return std::nullopt;
}

std::string cut(std::string_view text, std::size_t bufferSize)
{
    if (bufferSize == 0)
        return {};
    return std::string(text.substr(0, bufferSize - 1));
}

bool hasLineBreak(std::string_view text)
{
    return text.find_first_of("\r\n") != std::string_view::npos;
}

} // namespace

fs::path resolveProfilePath(const fs::path& file)
{
    fs::path path = file;
    if (path.is_relative()) {
        fs::path folder = userFolder();
        if (folder.empty())
            return {};
        path = folder / file;
    }
    if (!path.has_filename())
        return path;
    // File names here do not tell case apart: take an existing spelling, so a file is
    // written in place under its own name and never gets a twin. The name exactly as
    // asked wins over its other spellings; among those, the first in byte order, so
    // every caller asking by the same name finds the same file.
    std::error_code ec;
    const std::string wanted = path.filename().string();
    std::optional<std::string> best;
    for (fs::directory_iterator it(path.parent_path(), ec), end; !ec && it != end; it.increment(ec)) {
        std::string name = it->path().filename().string();
        if (name == wanted)
            return path;
        if (sameName(name, wanted) && (!best || name < *best))
            best = std::move(name);
    }
    return best ? path.parent_path() / *best : path;
}

fs::path settingsFile()
{
    return resolveProfilePath("Control.ini");
}

std::string readProfileString(const fs::path& file, std::string_view section, std::string_view key,
                              std::string_view defaultValue, std::size_t bufferSize)
{
    return readProfile(file).readString(section, key, defaultValue, bufferSize);
}

std::string_view Profile::text(std::size_t at, std::size_t size) const
{
    return std::string_view(m_bytes).substr(at, size);
}

std::optional<std::string_view> Profile::find(std::string_view section, std::string_view key) const
{
    // The first header of the section counts, and in it the first line of the key.
    std::size_t i = m_entries.size();
    for (std::size_t header : m_headers) {
        if (sameName(text(m_entries[header].nameAt, m_entries[header].nameSize), section)) {
            i = header;
            break;
        }
    }
    for (++i; i < m_entries.size() && !m_entries[i].isSection; ++i) {
        const Entry& e = m_entries[i];
        if (sameName(text(e.nameAt, e.nameSize), key)) {
            std::string_view value = text(e.valueAt, e.valueSize);
            return value.substr(0, value.find('\0'));
        }
    }
    return std::nullopt;
}

std::string Profile::readString(std::string_view section, std::string_view key,
                                std::string_view defaultValue, std::size_t bufferSize) const
{
    return cut(find(section, key).value_or(defaultValue), bufferSize);
}

Profile parseOwnedProfile(std::string bytes);

Profile parseOwnedProfile(std::string bytes)
{
    Profile profile;
    profile.m_bytes = std::move(bytes);
    const std::string_view all(profile.m_bytes);
    const std::string_view content = withoutByteOrderMark(all);
    auto offset = [&](std::string_view part) {
        return static_cast<std::size_t>(part.data() - all.data());
    };
    forEachLine(content, [&](const Line& line) {
        const Parsed p = classify(line.text);
        // Other lines, and key lines in no section, are never found: they need no entry.
        if (p.kind == LineKind::Other || (p.kind == LineKind::Key && profile.m_entries.empty()))
            return;
        if (p.kind == LineKind::Section)
            profile.m_headers.push_back(profile.m_entries.size());
        profile.m_entries.push_back({p.kind == LineKind::Section, offset(p.name), p.name.size(),
                                     p.kind == LineKind::Key ? offset(p.value) : 0, p.value.size()});
    });
    return profile;
}

Profile parseProfile(std::string_view bytes)
{
    return parseOwnedProfile(std::string(bytes));
}

Profile readProfile(const fs::path& file)
{
    std::string content;
    const fs::path path = resolveProfilePath(file);
    if (path.empty() || readSettingsBytes(path, content) != ReadStatus::Read)
        return {};
    return parseOwnedProfile(std::move(content));
}

namespace {

/// Sets key=value in section of the settings bytes by the writing rules above; false,
/// the bytes untouched, when the names or the value cannot be written.
bool setInBytes(std::string& bytes, std::string_view section, std::string_view key, std::string_view value)
{
    std::string_view keyName = trim(key);
    if (keyName.empty() || hasLineBreak(key) || key.find('=') != std::string_view::npos
        || keyName.front() == '[' || keyName.front() == ';' || hasLineBreak(value))
        return false;
    const std::string old = std::move(bytes);
    const bool hasMark = std::string_view(old).substr(0, kByteOrderMark.size()) == kByteOrderMark;
    std::vector<Line> lines = splitLines(withoutByteOrderMark(old));
    std::string_view newline = "\n";
    for (const Line& line : lines) {
        if (!line.ending.empty()) {
            newline = line.ending;
            break;
        }
    }
    const std::string keyLine = std::string(key) + "=" + std::string(value);
    const std::string headerLine = "[" + std::string(section) + "]";

    // New lines live here; a deque keeps them in place, so the views in lines stay valid.
    std::deque<std::string> added;
    auto insertAt = [&](std::size_t index, std::string text) {
        added.push_back(std::move(text));
        if (index > 0 && lines[index - 1].ending.empty())
            lines[index - 1].ending = newline;
        lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(index), Line{added.back(), newline});
    };

    if (std::optional<std::size_t> header = findSection(lines, section)) {
        std::size_t insertPoint = *header + 1;
        bool replaced = false;
        for (std::size_t i = *header + 1; i < lines.size(); ++i) {
            Parsed p = classify(lines[i].text);
            if (p.kind == LineKind::Section)
                break;
            if (p.kind == LineKind::Key && sameName(p.name, key)) {
                added.push_back(keyLine);
                lines[i].text = added.back();
                replaced = true;
                break;
            }
            if (!trim(lines[i].text).empty())
                insertPoint = i + 1;
        }
        if (!replaced)
            insertAt(insertPoint, keyLine);
    } else {
        if (!lines.empty() && !trim(lines.back().text).empty())
            insertAt(lines.size(), std::string());
        insertAt(lines.size(), headerLine);
        insertAt(lines.size(), keyLine);
    }

    bytes = hasMark ? std::string(kByteOrderMark) : std::string();
    for (const Line& line : lines) {
        bytes.append(line.text);
        bytes.append(line.ending);
    }
    return true;
}

} // namespace

bool writeProfileString(const fs::path& file, std::string_view section, std::string_view key,
                        std::string_view value)
{
    const std::pair<std::string, std::string> entry{std::string(key), std::string(value)};
    return writeProfileStrings(file, section, std::span(&entry, 1));
}

bool writeProfileStrings(const fs::path& file, std::string_view section,
                         std::span<const std::pair<std::string, std::string>> entries)
{
    if (hasLineBreak(section) || section.find(']') != std::string_view::npos)
        return false;
    const fs::path path = resolveProfilePath(file);
    if (path.empty())
        return false;
    // Only a settings file that could be read whole (or is absent) is rewritten:
    // rewriting one we could not read would lose its other lines.
    std::string old;
    const ReadStatus status = readSettingsBytes(path, old);
    if (status == ReadStatus::NotRegular)
        warnOnce(path.string() + " is not a regular file: left as it is, not written");
    if (status == ReadStatus::Unreadable)
        warnOnce(path.string() + " cannot be read: left as it is, not rewritten");
    if (status != ReadStatus::Read && status != ReadStatus::Missing)
        return false;

    // Each key goes in as its own write would have put it, over the bytes the writes
    // before it left; the file is then replaced once, so a kill meets the old file or
    // the new one. A key that cannot be written is left out, as its own write would fail.
    std::string content = old;
    bool allSet = true;
    for (const auto& [key, value] : entries)
        allSet = setInBytes(content, section, key, value) && allSet;
    if (content == old)
        return allSet;
    if (!ensureFolder(path.parent_path()))
        return false;
    return writeFileAtomically(path, content) && allSet;
}

} // namespace jk::kernel
